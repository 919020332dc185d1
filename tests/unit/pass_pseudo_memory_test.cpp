// Pass 2 on the lines and symbols that pass 1 leaves: a name as the first DB operand gives
// the line's label the named symbol's value or address and becomes "#" + four digits + "H";
// every line is rebuilt from its re-read tokens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "pass_rows.hpp"
#include "passes/passes.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

// The stored lines of these tests use both instructions, and the pass re-reads each line against
// this set before rebuilding it.
constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

constexpr const char* kProgress = "\tSUBSTITUINDO PSEUDO MEMORIA...\r\n";

// Takes the text alone, so the case table need not repeat line numbers and addresses;
// KeepsLineNumbersAndAddresses checks those.
std::vector<std::string> texts(const LineList& list) {
  std::vector<std::string> out;
  for (const SourceLine& l : list) out.push_back(l.text());
  return out;
}

// Holds the lists the pass changes in place. The reporter is built over the console, which is why
// console is declared first.
struct Pass2 {
  InstrList instr_list;
  LineList all_lines;
  SymbolList symbol_list;
  TextOut console;
  Reporter rep{console};

  // The order of the symbol rows matters: an empty label is matched to the first symbol at the
  // line's address, so moving a row can change a result.
  Pass2(const std::vector<LineRow>& lines, const std::vector<SymbolRow>& symbols, int debug_mode = 0) {
    load_instruction_set_text(instr_list, kIsa);
    for (const auto& [text, number, address] : lines) all_lines.add_line(text, number, address);
    for (const auto& [name, address, value] : symbols) symbol_list.add_symbol(name, address, value);
    rep.debug_mode = debug_mode;
  }
  void run() { substitute_pseudo_memory(instr_list, all_lines, symbol_list, rep); }
};

// Lines and symbols as pass 1 would leave them, then the rebuilt texts and the complete symbol
// list expected after the run.
struct Case {
  const char* name;
  std::vector<LineRow> lines;
  std::vector<SymbolRow> symbols;
  std::vector<std::string> texts;
  std::vector<SymbolRow> symbols_after;
};

TEST(SubstitutePseudoMemory, ResolvesTheFirstDbOperand) {
  // With A at 0010 holding 0005, "DB A" gives 0005 and "DB #A" gives 0010. Lines are handled once,
  // from top to bottom. In the chain, A reads B while B is still 0000, and only afterwards does B
  // take 0005 from C; A is not visited again. Rebuilding also changes lines without DB: " NOP"
  // loses the blank its label left, and ".ORG#5,X" loses its comma.
  const std::vector<Case> cases = {
      {"value form",
       {{"A: DB #5", 1, "0010"}, {"B: DB A", 2, "0011"}},
       {{"A", "0010", "0005"}, {"B", "0011", "0000"}},
       {"A: DB #5", "B: DB #0005H"},
       {{"A", "0010", "0005"}, {"B", "0011", "0005"}}},
      {"address form",
       {{"A: DB #5", 1, "0010"}, {"C: DB #A", 2, "0011"}},
       {{"A", "0010", "0005"}, {"C", "0011", "0000"}},
       {"A: DB #5", "C: DB #0010H"},
       {{"A", "0010", "0005"}, {"C", "0011", "0010"}}},
      {"forward reference to a constant DB",
       {{"X: DB Y", 1, "0000"}, {"Y: DB #5", 2, "0001"}},
       {{"X", "0000", "0000"}, {"Y", "0001", "0005"}},
       {"X: DB #0005H", "Y: DB #5"},
       {{"X", "0000", "0005"}, {"Y", "0001", "0005"}}},
      {"a chain is not followed forward",
       {{"A: DB B", 1, "0000"}, {"B: DB C", 2, "0001"}, {"C: DB #5", 3, "0002"}},
       {{"A", "0000", "0000"}, {"B", "0001", "0000"}, {"C", "0002", "0005"}},
       {"A: DB #0000H", "B: DB #0005H", "C: DB #5"},
       {{"A", "0000", "0000"}, {"B", "0001", "0005"}, {"C", "0002", "0005"}}},
      {"value of an instruction's label",
       {{" NOP", 1, "0000"}, {"X: DB L", 2, "0001"}},
       {{"L", "0000", "0000"}, {"X", "0001", "0000"}},
       {"NOP", "X: DB #0000H"},
       {{"L", "0000", "0000"}, {"X", "0001", "0000"}}},
      {"own label, value form",
       {{"X: DB X", 1, "0004"}},
       {{"X", "0004", "0000"}},
       {"X: DB #0000H"},
       {{"X", "0004", "0000"}}},
      {"own label, address form",
       {{"X: DB #X", 1, "0004"}},
       {{"X", "0004", "0000"}},
       {"X: DB #0004H"},
       {{"X", "0004", "0004"}}},
      {"further operands are left to pass 3",
       {{"X: DB Y,Z", 1, "0000"}},
       {{"X", "0000", "0000"}, {"Y", "0002", "00AB"}, {"Z", "0003", "00CD"}},
       {"X: DB #00ABH,Z"},
       {{"X", "0000", "00AB"}, {"Y", "0002", "00AB"}, {"Z", "0003", "00CD"}}},
      {"the line's label is found by name, not as the last symbol",
       {{"X: DB Y", 1, "0000"}, {"Z: DB #3", 2, "0001"}},
       {{"X", "0000", "0000"}, {"Y", "0005", "00AB"}, {"Z", "0001", "0003"}},
       {"X: DB #00ABH", "Z: DB #3"},
       {{"X", "0000", "00AB"}, {"Y", "0005", "00AB"}, {"Z", "0001", "0003"}}},
      {"lines without DB are only rebuilt",
       {{" LDL R1,BUF", 1, "0000"}, {"LOOP:", 2, "0001"}, {"START: .ORG#100H", 3, "0001"}, {".CODE", 4, "0100"}},
       {{"LOOP", "0001", "0000"}, {"START", "0001", "0000"}},
       {"LDL R1,BUF", "LOOP:", "START: .ORG#100H", ".CODE"},
       {{"LOOP", "0001", "0000"}, {"START", "0001", "0000"}}},
      {"a glued normal form is re-read as its text reads", {{".ORG#5,X", 1, "0000"}}, {}, {".ORG#5X"}, {}},
      {"an empty label takes the first symbol at the line's address",
       {{" NOP", 1, "0000"}, {" NOP", 2, "0001"}, {".ORG#0", 3, "0002"}, {": DB Y", 4, "0000"}},
       {{"A", "0000", "0000"}, {"B", "0001", "0000"}, {"Y", "0002", "00AB"}},
       {"NOP", "NOP", ".ORG#0", ": DB #00ABH"},
       {{"A", "0000", "00AB"}, {"B", "0001", "0000"}, {"Y", "0002", "00AB"}}},
      {"an empty label at a free address has a symbol of its own",
       {{": DB #1", 1, "0000"}, {": DB Y", 2, "0005"}},
       {{"A", "0000", "0001"}, {"Y", "0003", "00AB"}, {"", "0005", "0000"}},
       {": DB #1", ": DB #00ABH"},
       {{"A", "0000", "0001"}, {"Y", "0003", "00AB"}, {"", "0005", "00AB"}}},
      {"empty list", {}, {{"A", "0000", "0000"}}, {}, {{"A", "0000", "0000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pass2 p(c.lines, c.symbols);
    p.run();
    EXPECT_EQ(p.rep.error_flag, 0);
    EXPECT_EQ(p.console.captured(), kProgress);
    EXPECT_EQ(texts(p.all_lines), c.texts);
    // Checked together with the texts because the operand and the label's value must agree: "B: DB
    // #0005H" goes with 0005 in B's symbol.
    EXPECT_EQ(rows(p.symbol_list), c.symbols_after);
  }
}

TEST(SubstitutePseudoMemory, KeepsLineNumbersAndAddresses) {
  // The number 7 differs from the line's position in the list, so renumbering during the rebuild
  // would be noticed.
  Pass2 p({{"X: DB Y", 7, "0010"}}, {{"X", "0010", "0000"}, {"Y", "0020", "1234"}});
  p.run();
  // An assertion that ends the test, because the checks below index the first line and must not
  // run on an empty list.
  ASSERT_EQ(p.all_lines.size(), 1u);
  EXPECT_EQ(p.all_lines[0].line_number, 7);
  EXPECT_EQ(p.all_lines[0].address, "0010");
  // The row gives no code, and resolving an operand must not put 1234 or anything else there.
  EXPECT_EQ(p.all_lines[0].code, "0000");
}

TEST(SubstitutePseudoMemory, LongLinesAreHeldWhole) {
  // The name gives way to a longer constant in front of 80 more operands, so the rebuilt line is
  // longer than the stored one and must still be complete.
  std::string text = "X: DB Y";
  std::string expected = "X: DB #00ABH";
  for (int i = 0; i < 80; ++i) {
    text += ",#1";
    expected += ",#1";
  }
  Pass2 p({{text, 1, "0000"}}, {{"X", "0000", "0000"}, {"Y", "0100", "00AB"}});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(texts(p.all_lines), std::vector<std::string>{expected});
}

// Lines with one fault, and the single report expected for it.
struct ErrorCase {
  const char* name;
  std::vector<LineRow> lines;
  int code;
  std::int32_t line;
  std::int32_t token;  // the index of the token the error stands at, in the stored line
  std::string text;
};

TEST(SubstitutePseudoMemory, EachErrorWithItsPlace) {
  // The token index counts the label as 0 and DB as 1, so the first operand is 2. An undeclared
  // name is reported as written, with its # in the address form. The closing letter picks the
  // number base: #1GH is read as hexadecimal and fails on G, #12B as binary and fails on 2. Both
  // are reported without # and suffix.
  const std::vector<ErrorCase> cases = {
      {"undeclared name, address form",
       {{" NOP", 1, "0000"}, {"X: DB #FOO", 3, "0001"}},
       ERR_UNDECLARED_LABEL,
       3,
       2,
       "#FOO"},
      {"undeclared name, value form", {{"X: DB FOO", 4, "0001"}}, ERR_UNDECLARED_LABEL, 4, 2, "FOO"},
      {"invalid hexadecimal digit", {{"X: DB #1GH", 2, "0001"}}, ERR_NOT_HEX, 2, 2, "1G"},
      {"invalid binary digit", {{"X: DB #12B", 5, "0001"}}, ERR_NOT_BINARY, 5, 2, "12"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // X is declared in each case, so an undeclared-label report can only be about the operand, not
    // about the label of the line.
    Pass2 p(c.lines, {{"X", "0001", "0000"}});
    p.run();
    EXPECT_TRUE(p.rep.failed());
    EXPECT_EQ(p.rep.reports(), std::vector<Report>{Report::coded(c.code, Place::stored(c.line, c.token), c.text)});
  }
}

class SubstitutePseudoMemoryErrors : public z7test::TempDirTest {};

TEST_F(SubstitutePseudoMemoryErrors, ReportBytesAndStop) {
  // The faulty line comes first and the good one still has its leading blank. That blank shows
  // later whether the second line was rebuilt.
  const std::vector<LineRow> lines = {{"X: DB #FOO", 3, "0000"}, {" NOP", 4, "0001"}};
  Pass2 p(lines, {{"X", "0000", "0000"}});
  p.run();
  EXPECT_EQ(p.console.captured(),
            "\tSUBSTITUINDO PSEUDO MEMORIA...\r\n"
            "ERRO:  #FOO    LINHA 3\r\n"
            "Label nao declarado.\r\n"
            "\r\n\r\n");
  // The pass stops at the error: the next line is not rebuilt.
  EXPECT_EQ(p.all_lines[1].text(), " NOP");

  // Starts again from the untouched rows, now in debug mode: the report goes to the status file,
  // without the progress line and without the closing line ends of the console form.
  Pass2 q(lines, {{"X", "0000", "0000"}}, 1);
  q.run();
  EXPECT_EQ(q.console.captured(), "");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  #FOO   LINHA 3\r\nLabel nao declarado.");
}

}  // namespace
}  // namespace z7
