// Pass 1 uppercases source lines eight bytes at a time: the letters "a".."z" only, in every
// position of a word, with the bytes next to them ("`", "{", "@", "[") and the bytes from
// 0x80 up left as they are; the error text of code 101 is the whole line uppercased.
#include <gtest/gtest.h>

#include <string>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/passes.hpp"

namespace z7 {
namespace {

std::string upper_by_rule(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

struct Pass1 {
  InstrList instr_list;
  LineList all_lines;
  SymbolList symbol_list;
  SectionMarks marks;
  TextOut console;
  Reporter rep{console};

  Pass1() {
    load_instruction_set_text(instr_list, "$INST\nNOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n$ENDFLAGS\n$ENDINST\n");
  }
};

TEST(Uppercase, LettersOnlyAtEveryOffset) {
  const std::string name = "abcdefghijklmnopqrstuvwxyz`{@[\xE1\xFA\x80\xFF\xE0\xFE_09AZmIxEd";
  for (std::size_t offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    Pass1 p;
    const std::string line = std::string(offset, ' ') + name + ": nop";
    preprocess(SourceInput::text(line + "\n"), p.instr_list, p.all_lines, p.symbol_list, p.marks, p.rep);
    ASSERT_FALSE(p.rep.failed()) << p.console.captured();
    ASSERT_EQ(p.symbol_list.size(), 1u);
    EXPECT_EQ(p.symbol_list[0].name, upper_by_rule(name));
    ASSERT_EQ(p.all_lines.size(), 1u);
    EXPECT_EQ(p.all_lines[0].text(), " NOP");
  }
}

TEST(Uppercase, ErrorTextIsTheWholeLineUppercased) {
  // NOP takes no operand: error 101 reports the line as read, comment included.
  const std::string line = "\tnop r1 ; comment with \xE9t\xE9 and {braces} `quotes`";
  Pass1 p;
  preprocess(SourceInput::text(line + "\n"), p.instr_list, p.all_lines, p.symbol_list, p.marks, p.rep);
  ASSERT_TRUE(p.rep.failed());
  EXPECT_EQ(p.console.captured(), "\tPRE PROCESSANDO...\r\nERRO:  " + upper_by_rule(line) +
                                      "    LINHA 1\r\nInstrucao com formato inv\xE1lido.\r\n\r\n\r\n");
}

// Lines of 1 to 24 bytes, one lower-case letter in each position in turn: the eight-byte
// words and the bytes after the last whole word agree with a byte-at-a-time reading. Each
// line is one name, so error 101 reports it whole.
TEST(Uppercase, ALetterInEveryPositionOfLinesUpToThreeWords) {
  const std::string filler = "Q`{@[\xE1_9";
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t position = 0; position < length; ++position) {
      for (char letter : {'a', 'm', 'z'}) {
        std::string line;
        for (std::size_t k = 0; k < length; ++k) line += filler[k % filler.size()];
        line[position] = letter;
        SCOPED_TRACE(line);
        Pass1 p;
        preprocess(SourceInput::text(line + "\n"), p.instr_list, p.all_lines, p.symbol_list, p.marks, p.rep);
        ASSERT_TRUE(p.rep.failed());
        EXPECT_EQ(p.console.captured(), "\tPRE PROCESSANDO...\r\nERRO:  " + upper_by_rule(line) +
                                            "    LINHA 1\r\nInstrucao com formato inv\xE1lido.\r\n\r\n\r\n");
      }
    }
  }
}

}  // namespace
}  // namespace z7
