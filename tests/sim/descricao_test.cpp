// The examples of docs/descricao.md. A fenced block "```text descricao=NAME" is a
// description, written as NAME.isa; "```asm programa=NAME" a program, written as NAME.asm;
// "```text t7tool ARGS" what the command "t7tool ARGS" prints on both streams, run in the
// folder of those files. Every command of the guide runs, in order, and prints exactly that.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace {

struct Block {
  std::string kind;  // "descricao", "programa" or "t7tool"
  std::string name;  // the file's name, or the command's arguments
  std::string text;
  int line = 0;
};

struct Guide {
  std::vector<Block> blocks;
  std::vector<std::string> problems;
};

Guide read_guide(const std::string& markdown) {
  Guide g;
  std::istringstream in(markdown);
  std::string line;
  std::optional<Block> open;
  bool plain = false;  // inside a fence without a mark
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("```", 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open || plain) {
      if (open) g.blocks.push_back(*open);
      open.reset();
      plain = false;
      continue;
    }
    const std::string info = line.substr(3);
    Block b;
    b.line = number;
    if (info.rfind("text t7tool ", 0) == 0) {
      b.kind = "t7tool";
      b.name = info.substr(12);
    } else if (info.rfind("text descricao=", 0) == 0) {
      b.kind = "descricao";
      b.name = info.substr(15);
    } else if (info.rfind("asm programa=", 0) == 0) {
      b.kind = "programa";
      b.name = info.substr(13);
    } else if (info.empty()) {
      plain = true;
      continue;
    } else {
      g.problems.push_back("line " + std::to_string(number) + ": unreadable fence \"" + line + "\"");
      plain = true;
      continue;
    }
    open = b;
  }
  if (open || plain) g.problems.push_back("a block that is never closed");
  return g;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class DescricaoGuide : public z7test::TempDirTest {};

TEST_F(DescricaoGuide, EveryCommandPrintsWhatTheGuideShows) {
  const std::optional<std::string> markdown = z7test::read_bytes(t7test::project_file("docs/descricao.md"));
  ASSERT_TRUE(markdown);
  const Guide g = read_guide(*markdown);
  for (const std::string& p : g.problems) ADD_FAILURE() << "docs/descricao.md: " << p;
  int commands = 0;
  int runs = 0;
  for (const Block& b : g.blocks) {
    SCOPED_TRACE("docs/descricao.md:" + std::to_string(b.line));
    if (b.kind == "descricao") {
      z7test::write_bytes(b.name + ".isa", b.text);
    } else if (b.kind == "programa") {
      z7test::write_bytes(b.name + ".asm", b.text);
    } else {
      const std::vector<std::string> args = words_of(b.name);
      const t7test::ProgramRun r = t7test::run_t7tool(args);
      EXPECT_NE(r.status, -1);
      EXPECT_EQ(t7test::without_cr(r.out + r.err), b.text);
      ++commands;
      runs += !args.empty() && args[0] == "run" ? 1 : 0;
    }
  }
  // The guide shows the new set checked clean and broken, and programs run three ways.
  EXPECT_GE(commands, 5);
  EXPECT_GE(runs, 3);
}

TEST(DescricaoGuideReader, FindsItsBlocksAndFaults) {
  const Guide g = read_guide(
      "texto\n```text descricao=a\n$INST\n```\n```\nlivre\n```\n```asm programa=p\n  HLT\n```\n"
      "```text t7tool run a.isa p.asm\nsaida\n```\n```text outra=coisa\nx\n```\n```text descricao=b\n");
  ASSERT_EQ(g.blocks.size(), 3u);
  EXPECT_EQ(g.blocks[0].kind, "descricao");
  EXPECT_EQ(g.blocks[0].text, "$INST\n");
  EXPECT_EQ(g.blocks[1].name, "p");
  EXPECT_EQ(g.blocks[2].name, "run a.isa p.asm");
  EXPECT_EQ(g.blocks[2].text, "saida\n");
  EXPECT_EQ(g.problems.size(), 2u);
}

}  // namespace
