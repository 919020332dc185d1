// The worked example of docs/corrigir.md runs as the page says: its exercise, solution and
// submission blocks written to a folder with the bundled set, then --verifica and the
// grading with --feedback give the blocks of text the page shows, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "cli/commands.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;

// The fenced blocks of a page by their info string ("exercicio", "asm solucao", ...).
std::map<std::string, std::string> blocks_of(const std::string& page) {
  std::map<std::string, std::string> blocks;
  std::istringstream in(page);
  std::string line;
  std::string info;
  std::string body;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inside) blocks[info] = body;
      inside = !inside;
      info = line.substr(3);
      body.clear();
    } else if (inside) {
      body += line + "\n";
    }
  }
  return blocks;
}

class CorrigirGuide : public z7test::TempDirTest {};

TEST_F(CorrigirGuide, TheWorkedExampleRunsAsShown) {
  const std::map<std::string, std::string> b =
      blocks_of(z7test::read_bytes(t7test::project_file("docs/corrigir.md")).value_or(""));
  for (const char* needed : {"exercicio", "asm solucao", "asm entrega=bruno/soma.asm", "text verifica",
                             "text relatorio", "text feedback=bruno.txt"}) {
    ASSERT_EQ(b.count(needed), 1u) << needed;
  }
  fs::copy_file(t7test::project_file("examples/z7.isa"), "z7.isa");
  z7test::write_bytes("soma.exercicio", b.at("exercicio"));
  z7test::write_bytes("solucao.asm", b.at("asm solucao"));
  fs::create_directories("turma/bruno");
  fs::create_directories("turma/carla");
  z7test::write_bytes("turma/ana.asm", b.at("asm solucao"));
  z7test::write_bytes("turma/bruno/soma.asm", b.at("asm entrega=bruno/soma.asm"));
  z7test::write_bytes("turma/carla/leia-me.txt", "nao fiz\n");

  const z7::tool::ToolRun verify = z7::tool::run_tool({"corrige", "--verifica", "soma.exercicio", "solucao.asm"});
  EXPECT_EQ(verify.status, 0);
  EXPECT_EQ(verify.out, t7test::tool_lines(b.at("text verifica")));
  const z7::tool::ToolRun run = z7::tool::run_tool({"corrige", "soma.exercicio", "turma", "--feedback", "devolver"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, t7test::tool_lines(b.at("text relatorio")));
  EXPECT_EQ(z7test::read_bytes("devolver/bruno.txt").value_or(""), t7test::tool_lines(b.at("text feedback=bruno.txt")));
}

}  // namespace
