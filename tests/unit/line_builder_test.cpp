// LineBuilder rebuilds a line exactly as append_token does, token by token, while it takes
// the stretches of the source that already read as the rebuilt form whole: checked on a
// table of lines and on many generated ones, with replacement tokens and with the label
// dropped before an instruction as pass 1 does it. And the way back: where a token of the
// stored line starts in the line as read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "isa/load_instruction_set.hpp"

namespace z7 {
namespace {

constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

struct Rebuilt {
  std::string by_append_token;
  std::string by_builder;
};

// Walks `source` with the text layer and rebuilds it both ways. Names become `#<name>H`
// when `replace_names` is set; an instruction after a label definition drops what was
// built so far when `drop_label` is set.
Rebuilt rebuild(const InstrList& instr_list, const std::string& source, bool replace_names, bool drop_label) {
  TextOut console;
  Reporter rep(console);
  Rebuilt r;
  SourceLine line(source, LineShape(), 1, "0000");
  LineBuilder builder;
  builder.start(line.text());
  LineTokens t(line.text(), instr_list, rep, 1);
  std::string replacement;
  while (t.next()) {
    if (drop_label && drops_label_definition(t.cls, t.previous)) {
      r.by_append_token.clear();
      builder.clear();
    }
    std::string_view token = t.token;
    if (replace_names && t.cls == TC_NAME) {
      replacement = "#" + std::string(token) + "H";
      token = replacement;
    }
    append_token(token, r.by_append_token, t.cls, t.previous);
    builder.append(token, t.cls, t.previous);
  }
  EXPECT_EQ(builder.result(), r.by_append_token);
  builder.finish(line);
  r.by_builder = line.text().str();
  return r;
}

TEST(LineBuilder, TableOfLines) {
  InstrList instr_list;
  load_instruction_set_text(instr_list, kIsa);
  struct Case {
    const char* source;
    bool replace;
    bool drop;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"LDL R1,#5", false, false, "LDL R1,#5"},
      {"\tLDL  R1 , #5\t", false, false, "LDL R1,#5"},
      {"X: DB #1,#2", false, false, "X: DB #1,#2"},
      {"X:\tDB\t#1, #2", false, false, "X: DB #1,#2"},
      {".ORG #5, X", false, false, ".ORG#5,X"},
      {".ORG#5,X", false, false, ".ORG#5X"},
      {"LDL R1,BUF", true, false, "LDL R1,#BUFH"},
      {"LDL BUF,R1 , BUF", true, false, "LDL #BUFH,R1,#BUFH"},
      {"START:  LDL R1, BUF", false, true, " LDL R1,BUF"},
      {"START: NOP", false, true, " NOP"},
      {"A B C", false, false, "A,B,C"},
      {" , ,", false, false, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Rebuilt r = rebuild(instr_list, c.source, c.replace, c.drop);
    EXPECT_EQ(r.by_append_token, c.expected);
    EXPECT_EQ(r.by_builder, c.expected);
  }
}

TEST(LineBuilder, GeneratedLinesMatchAppendToken) {
  InstrList instr_list;
  load_instruction_set_text(instr_list, kIsa);
  const std::vector<std::string> tokens = {
      "LDL", "NOP", "R1", "R15", "#5", "#1FH", "X:", "DB", ".ORG", ".CODE", "NAME", "#NAME", "A_LONGER_NAME_STILL"};
  const std::vector<std::string> separators = {" ", "\t", ",", ", ", "  ", " ,\t"};
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    std::string source;
    if (rng() % 3 == 0) source += separators[rng() % separators.size()];
    const std::size_t count = rng() % 7;
    for (std::size_t k = 0; k < count; ++k) {
      if (k != 0) source += separators[rng() % separators.size()];
      source += tokens[rng() % tokens.size()];
    }
    if (rng() % 3 == 0) source += separators[rng() % separators.size()];
    SCOPED_TRACE("\"" + source + "\"");
    for (int mode = 0; mode < 4; ++mode) {
      Rebuilt r = rebuild(instr_list, source, (mode & 1) != 0, (mode & 2) != 0);
      ASSERT_EQ(r.by_builder, r.by_append_token);
    }
  }
}

struct OffsetCase {
  const char* name;
  std::string line;                  // as read, upper-cased
  std::vector<std::size_t> offsets;  // of the stored tokens 0, 1, ...
};

TEST(StoredTokenOffset, WhereEachStoredTokenStartsInTheLineAsRead) {
  const std::vector<OffsetCase> cases = {
      {"one token per stored token", "LDL R1, #5", {0, 4, 8}},
      {"tabs and commas", "LDL\tR1,#5", {0, 4, 7}},
      {"blanks before the first token", "   NOP", {3}},
      {"a label dropped before its instruction", "LOOP: LDL R1,#5", {6, 10, 13}},
      {"a label kept before DB", "X: DB #5, #6", {0, 3, 6, 10}},
      {"two labels", "A: B:", {0, 3}},
      {"tokens joined where no separator goes", ".ORG #20", {0}},
      {"two directives joined", ".CODE  .DATA", {0}},
      {"a comment is not stored", "NOP ; LDL R1", {0}},
      {"a literal that is no number is a name", "LDL R1, #1GH", {0, 4, 8}},
      {"nothing stored", "; ONLY A COMMENT", {}},
      {"an empty line", "", {}},
  };
  InstrList isa;
  load_instruction_set_text(isa, kIsa);
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t k = 0; k < c.offsets.size(); ++k) {
      EXPECT_EQ(stored_token_offset(c.line, isa, static_cast<std::int32_t>(k)), c.offsets[k]) << "token " << k;
    }
    // Beyond the stored tokens: the first one's offset, 0 when there is none.
    const std::size_t first = c.offsets.empty() ? 0 : c.offsets.front();
    EXPECT_EQ(stored_token_offset(c.line, isa, static_cast<std::int32_t>(c.offsets.size())), first);
  }
}

}  // namespace
}  // namespace z7
