// The examples of docs/linguagem.md. A fenced block "```asm exemplo=NAME" is a source; the
// blocks "```text saida=NAME" (what z7ari prints for it, banner left out), "listagem=NAME"
// (its listing file), "explica=NAME" (what t7tool explain prints on both streams) and
// "executa=NAME" (what t7tool run prints on both streams; "executa=NAME OPTIONS" with those
// options after the files) are what the guide says about it,
// and "descricao=NAME" a description to assemble it with in place of examples/z7.isa. Each source is assembled as
// "z7ari NAME.asm -l - DESCRIPTION"; the bytes are compared after decoding Windows-1252, turning CR LF into LF and
// dropping the blank lines at the end.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace {

struct Block {
  std::string kind;  // "exemplo", "saida", "listagem", "explica" or "descricao"
  std::string name;
  std::string text;
  int line = 0;  // the line of the opening fence
};

struct Guide {
  std::vector<Block> blocks;
  std::vector<std::string> problems;  // fences the test cannot read
};

// The fenced blocks of the guide, with the marks of their opening fences.
Guide read_guide(const std::string& markdown) {
  Guide guide;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  std::optional<Block> open;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("```", 0) != 0) {
      if (open) open->text += line + "\n";
      continue;
    }
    if (open) {
      if (line == "```") {
        if (!open->kind.empty()) guide.blocks.push_back(*open);
        open.reset();
      } else {
        open->text += line + "\n";
      }
      continue;
    }
    Block block;
    block.line = number;
    const std::string info = line.substr(3);
    const std::size_t space = info.find(' ');
    const std::string language = info.substr(0, space);
    if (space != std::string::npos) {
      const std::string mark = info.substr(space + 1);
      const std::size_t eq = mark.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == mark.size()) {
        guide.problems.push_back("line " + std::to_string(number) + ": unreadable mark \"" + mark + "\"");
      } else {
        block.kind = mark.substr(0, eq);
        block.name = mark.substr(eq + 1);
      }
    }
    if (language == "asm" && block.kind != "exemplo") {
      guide.problems.push_back("line " + std::to_string(number) + ": an asm block without exemplo=NAME");
    }
    open = block;
  }
  if (open) guide.problems.push_back("line " + std::to_string(open->line) + ": a block that is never closed");
  return guide;
}

// Windows-1252 bytes as UTF-8, CR LF as LF, no blank lines at the end.
std::string readable(const std::string& bytes) {
  static const char* const k80to9F[32] = {
      "\u20AC", "\u0081", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021", "\u02C6", "\u2030", "\u0160",
      "\u2039", "\u0152", "\u008D", "\u017D", "\u008F", "\u0090", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022",
      "\u2013", "\u2014", "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\u009D", "\u017E", "\u0178"};
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      out += k80to9F[c - 0x80];
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// What z7ari prints after its banner (the lines that begin with "#").
std::string without_banner(const std::string& out) {
  std::size_t at = 0;
  while (at < out.size() && out[at] == '#') {
    const std::size_t nl = out.find('\n', at);
    at = nl == std::string::npos ? out.size() : nl + 1;
  }
  return out.substr(at);
}

const std::string kGuide = "docs/linguagem.md";

// The example a block is about: its mark's value up to the options of an "executa" block.
std::string example_of(const Block& b) { return b.name.substr(0, b.name.find(' ')); }

// The words of the options an "executa=NAME OPTIONS" block gives.
std::vector<std::string> options_of(const Block& b) {
  std::vector<std::string> words;
  std::istringstream in(b.name.find(' ') == std::string::npos ? std::string() : b.name.substr(b.name.find(' ')));
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class GuideExamples : public z7test::TempDirTest {};

TEST(GuideBlocks, EveryExampleIsMarkedAndShown) {
  const std::optional<std::string> markdown = z7test::read_bytes(t7test::project_file(kGuide));
  ASSERT_TRUE(markdown) << kGuide;
  const Guide guide = read_guide(*markdown);
  for (const std::string& p : guide.problems) ADD_FAILURE() << kGuide << ": " << p;
  std::set<std::string> examples;
  std::set<std::string> shown;
  std::set<std::string> seen;
  for (const Block& b : guide.blocks) {
    SCOPED_TRACE(kGuide + ":" + std::to_string(b.line));
    EXPECT_TRUE(b.kind == "exemplo" || b.kind == "saida" || b.kind == "listagem" || b.kind == "explica" ||
                b.kind == "executa" || b.kind == "descricao")
        << b.kind;
    EXPECT_TRUE(seen.insert(b.kind + "=" + b.name).second) << "twice: " << b.kind << "=" << b.name;
    if (b.kind == "exemplo") examples.insert(b.name);
    if (b.kind == "saida") shown.insert(b.name);
  }
  for (const Block& b : guide.blocks) {
    EXPECT_TRUE(examples.count(example_of(b))) << kGuide << ":" << b.line << ": no exemplo=" << b.name;
  }
  for (const std::string& name : examples) EXPECT_TRUE(shown.count(name)) << "no saida=" << name;
  EXPECT_GE(examples.size(), 1u);
}

TEST_F(GuideExamples, EveryExamplePrintsWhatTheGuideShows) {
  const Guide guide = read_guide(z7test::read_bytes(t7test::project_file(kGuide)).value_or(""));
  std::map<std::string, std::map<std::string, const Block*>> by_name;
  std::multimap<std::string, const Block*> runs;
  for (const Block& b : guide.blocks) {
    if (b.kind == "executa") {
      runs.emplace(example_of(b), &b);
    } else {
      by_name[b.name][b.kind] = &b;
    }
  }
  const std::string bundled = t7test::bundled_isa();
  for (const auto& [name, blocks] : by_name) {
    if (!blocks.count("exemplo")) continue;
    std::string where = kGuide;
    where += ":" + std::to_string(blocks.at("exemplo")->line);
    where += " exemplo=" + name;
    SCOPED_TRACE(where);
    const std::string source = name + ".asm";
    // The bundled set under its own name, as the guide's commands write it.
    const std::string isa = blocks.count("descricao") ? name + ".isa" : "z7.isa";
    z7test::write_bytes(source, blocks.at("exemplo")->text);
    z7test::write_bytes(isa, blocks.count("descricao") ? blocks.at("descricao")->text : bundled);
    std::filesystem::remove(name + ".txt");
    const t7test::ProgramRun run = t7test::run_z7ari({source, "-l", "-", isa});
    EXPECT_NE(run.status, -1);
    if (const auto it = blocks.find("saida"); it != blocks.end()) {
      EXPECT_EQ(readable(without_banner(run.out)), trimmed(it->second->text));
    }
    if (const auto it = blocks.find("listagem"); it != blocks.end()) {
      EXPECT_EQ(readable(z7test::read_bytes(name + ".txt").value_or("(sem listagem)")), trimmed(it->second->text));
    }
    if (const auto it = blocks.find("explica"); it != blocks.end()) {
      const t7test::ProgramRun explain = t7test::run_t7tool({"explain", isa, source});
      EXPECT_EQ(readable(explain.out + explain.err), trimmed(it->second->text));
    }
    for (auto [it, end] = runs.equal_range(name); it != end; ++it) {
      SCOPED_TRACE("executa=" + it->second->name);
      std::vector<std::string> args = {"run", isa, source};
      for (const std::string& option : options_of(*it->second)) args.push_back(option);
      const t7test::ProgramRun run_it = t7test::run_t7tool(args);
      EXPECT_EQ(readable(run_it.out + run_it.err), trimmed(it->second->text));
    }
  }
}

// The reader of the guide itself: marks, the language of a block, a block left open.
TEST(GuideBlocks, ReaderFindsMarksAndFaults) {
  const Guide g = read_guide(
      "texto\n```asm exemplo=a\n  NOP\n```\n```text saida=a\n\tSUCESSO.\n```\n```\nlivre\n```\n```asm\n  HLT\n```\n"
      "```text saida\n");
  ASSERT_EQ(g.blocks.size(), 2u);
  EXPECT_EQ(g.blocks[0].kind, "exemplo");
  EXPECT_EQ(g.blocks[0].text, "  NOP\n");
  EXPECT_EQ(g.blocks[1].kind, "saida");
  EXPECT_EQ(g.blocks[1].text, "\tSUCESSO.\n");
  ASSERT_EQ(g.problems.size(), 3u);
  EXPECT_EQ(readable("inv\xE1lido \x80\r\n\r\n"), "inv\u00E1lido \u20AC");
}

}  // namespace
