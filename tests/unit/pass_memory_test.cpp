// Pass 4 on the data lines that pass 3 leaves: every DB operand after the first becomes a
// memory word (empty name) at the line's address plus its index, wrapping at 64K words,
// or the value of the entry already at that address; values must fit a 16-bit word.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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

// The lines under test hold a label, DB and constants, so one instruction without operands is
// enough to load a usable set. No case depends on it.
constexpr const char* kIsa =
    "$INST\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

constexpr const char* kProgress = "\tSUBSTITUINDO MEMORIA...\r\n";

// Holds what one run of the pass reads and changes. The reporter is built over the console, so
// console must stay declared before rep: members are initialised in declaration order.
struct Pass4 {
  InstrList instr_list;
  LineList data_lines;
  SymbolList symbol_list;
  TextOut console;
  Reporter rep{console};

  // Fills the lists by hand with the state the earlier passes would leave, so a failure here
  // points at pass 4 itself. Rows are added in the order given, and the tests compare symbols in
  // that order.
  Pass4(const std::vector<LineRow>& lines, const std::vector<SymbolRow>& symbols, int debug_mode = 0) {
    load_instruction_set_text(instr_list, kIsa);
    for (const auto& [text, number, address] : lines) data_lines.add_line(text, number, address);
    for (const auto& [name, address, value] : symbols) symbol_list.add_symbol(name, address, value);
    rep.debug_mode = debug_mode;
  }
  void run() { substitute_memory(instr_list, data_lines, symbol_list, rep); }
};

// The name is shown through SCOPED_TRACE when a check fails. The last list is the whole symbol
// list expected after the run, in order, so an extra, missing or moved symbol also fails the case.
struct Case {
  const char* name;
  std::vector<LineRow> lines;
  std::vector<SymbolRow> symbols;
  std::vector<SymbolRow> symbols_after;
};

TEST(SubstituteMemory, MakesMemoryWords) {
  // In the case with two lines, X at 0010 first makes 0011 = 0002 and 0012 = 0003. Y at 000F then
  // places 8, 9 and 10 at 0010, 0011 and 0012: the first lands on X itself and changes its value
  // to 0008, the others overwrite the two unnamed words. For the wrap, X at FFFE puts operand 1 at
  // FFFF and operand 2 at 10000, which becomes 0000 and so gives START the value 0003.
  const std::vector<Case> cases = {
      {"further operands become words",
       {{"X: DB #1,#2,#3", 1, "0010"}},
       {{"X", "0010", "0001"}},
       {{"X", "0010", "0001"}, {"", "0011", "0002"}, {"", "0012", "0003"}}},
      {"one operand makes no word", {{"X: DB #1", 1, "0010"}}, {{"X", "0010", "0001"}}, {{"X", "0010", "0001"}}},
      {"a DB without operands makes no word", {{"X: DB", 1, "0010"}}, {{"X", "0010", "0000"}}, {{"X", "0010", "0000"}}},
      {"replaced names are constants",
       {{"X: DB #1,#00FFH,#0020H", 1, "0010"}},
       {{"X", "0010", "0001"}},
       {{"X", "0010", "0001"}, {"", "0011", "00FF"}, {"", "0012", "0020"}}},
      {"a replaced first operand is operand 0",
       {{"X: DB #0005H", 1, "0010"}},
       {{"X", "0010", "0005"}},
       {{"X", "0010", "0005"}}},
      {"binary and negative values",
       {{"X: DB #1,#101B,#-2,#-1", 1, "0000"}},
       {{"X", "0000", "0001"}},
       {{"X", "0000", "0001"}, {"", "0001", "0005"}, {"", "0002", "FFFE"}, {"", "0003", "FFFF"}}},
      {"the ends of a word",
       {{"X: DB #0,#65535,#-32768", 1, "0000"}},
       {{"X", "0000", "0000"}},
       {{"X", "0000", "0000"}, {"", "0001", "FFFF"}, {"", "0002", "8000"}}},
      {"a word at a label's address becomes its value, label line after",
       {{"X: DB #1,#2", 1, "0010"}},
       {{"X", "0010", "0001"}, {"L", "0011", "0000"}},
       {{"X", "0010", "0001"}, {"L", "0011", "0002"}}},
      {"a word at a label's address becomes its value, label line before",
       {{"X: DB #1,#2", 2, "0010"}},
       {{"L", "0011", "0000"}, {"X", "0010", "0001"}},
       {{"L", "0011", "0002"}, {"X", "0010", "0001"}}},
      {"a later word for the same address replaces the earlier",
       {{"X: DB #1,#2,#3", 1, "0010"}, {"Y: DB #7,#8,#9,#10", 2, "000F"}},
       {{"X", "0010", "0001"}, {"Y", "000F", "0007"}},
       {{"X", "0010", "0008"}, {"Y", "000F", "0007"}, {"", "0011", "0009"}, {"", "0012", "000A"}}},
      {"an empty label's line",
       {{": DB #1,#2", 1, "0030"}},
       {{"", "0030", "0001"}},
       {{"", "0030", "0001"}, {"", "0031", "0002"}}},
      {"words after FFFF wrap to 0000",
       {{"X: DB #1,#2,#3", 1, "FFFF"}},
       {{"X", "FFFF", "0001"}},
       {{"X", "FFFF", "0001"}, {"", "0000", "0002"}, {"", "0001", "0003"}}},
      {"a wrapped word finds the label at 0000",
       {{"X: DB #1,#2,#3", 2, "FFFE"}},
       {{"START", "0000", "0000"}, {"X", "FFFE", "0001"}},
       {{"START", "0000", "0003"}, {"X", "FFFE", "0001"}, {"", "FFFF", "0002"}}},
      {"empty data_lines", {}, {{"A", "0000", "0000"}}, {{"A", "0000", "0000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pass4 p(c.lines, c.symbols);
    p.run();
    EXPECT_EQ(p.rep.error_flag, 0);
    // The progress line alone means that no error text followed it.
    EXPECT_EQ(p.console.captured(), kProgress);
    EXPECT_EQ(rows(p.symbol_list), c.symbols_after);
  }
}

TEST(SubstituteMemory, LongLinesAreHeldWhole) {
  // Operand 0 is written here because it is X's own value and makes no new word; the loop appends
  // operands 1 to 99.
  std::string text = "X: DB #0";
  std::vector<SymbolRow> expected = {{"X", "0000", "0000"}};
  for (int i = 1; i < 100; ++i) {
    text += ",#" + std::to_string(i);
    // Four digits and the closing zero fit, since i stays below 100.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", i);  // operand i holds i and lies at address i
    expected.emplace_back("", hex, hex);
  }
  Pass4 p({{text, 1, "0000"}}, {{"X", "0000", "0000"}});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(rows(p.symbol_list), expected);
}

TEST(AddMemoryWord, AddsOrReplacesOneWord) {
  TextOut console;
  Reporter rep(console);
  SymbolList symbols;
  symbols.add_symbol("L", "0005", "0000");
  // 0x10005 is 65541, and 65541 - 65536 = 5, the address of L. The entry keeps its name and its
  // place in the list; only the value changes.
  EXPECT_TRUE(add_memory_word(symbols, "#7", 0x10005, rep, 1));  // wraps onto L
  EXPECT_TRUE(add_memory_word(symbols, "#-1", 3, rep, 1));
  EXPECT_TRUE(add_memory_word(symbols, "#12H", 0xFFFF, rep, 1));
  EXPECT_EQ(rep.error_flag, 0);
  // Called directly, the helper prints nothing; the progress line comes from the whole pass.
  EXPECT_EQ(console.captured(), "");
  EXPECT_EQ(rows(symbols), (std::vector<SymbolRow>{{"L", "0005", "0007"}, {"", "0003", "FFFF"}, {"", "FFFF", "0012"}}));
}

// One faulty data line with the single report it must cause.
struct ErrorCase {
  const char* name;
  std::string text;
  int code;
  std::int32_t token;  // the index of the token the error stands at
  std::string report_text;
};

TEST(SubstituteMemory, EachErrorWithItsPlace) {
  // Tokens count from 0 with the label and DB included: in "X: DB #1,#65536" they are X:, DB, #1
  // and #65536, so the fault stands at 3. A range error shows the value in hexadecimal, 65536 as
  // 10000 and -32769 as the 32-bit pattern FFFF7FFF. A bad digit shows the constant without its #
  // and its suffix letter.
  const std::vector<ErrorCase> cases = {
      {"value above 65535", "X: DB #1,#65536", ERR_RANGE_16, 3, "10000"},
      {"value below -32768", "X: DB #1,#-32769", ERR_RANGE_16, 3, "FFFF7FFF"},
      {"hexadecimal value above FFFF", "X: DB #1,#2,#12345H", ERR_RANGE_16, 4, "12345"},
      {"invalid hexadecimal digit", "X: DB #1,#1GH", ERR_NOT_HEX, 3, "1G"},
      {"invalid binary digit", "X: DB #1,#12B", ERR_NOT_BINARY, 3, "12"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A correct line numbered 2 comes before the faulty one numbered 4. The reported 4 therefore
    // has to come from the stored line number, not from the position in the list.
    Pass4 p({{"Y: DB #1,#2", 2, "0000"}, {c.text, 4, "0010"}}, {{"Y", "0000", "0001"}, {"X", "0010", "0001"}});
    p.run();
    EXPECT_TRUE(p.rep.failed());
    // Comparing the whole list also proves that one fault gives exactly one report.
    EXPECT_EQ(p.rep.reports(), std::vector<Report>{Report::coded(c.code, Place::stored(4, c.token), c.report_text)});
  }
}

// The debug-mode run writes the status file under a bare file name, so tests that read it back run
// on the TempDirTest fixture.
class SubstituteMemoryErrors : public z7test::TempDirTest {};

TEST_F(SubstituteMemoryErrors, ReportBytesAndStop) {
  // The fault is the third operand of the first line, so there is valid work on both sides of it:
  // #2 before it, then #4 and the whole Y line after it.
  const std::vector<LineRow> lines = {{"X: DB #1,#2,#65536,#4", 4, "0010"}, {"Y: DB #1,#2", 5, "0020"}};
  const std::vector<SymbolRow> symbols = {{"X", "0010", "0001"}, {"Y", "0020", "0001"}};
  Pass4 p(lines, symbols);
  p.run();
  EXPECT_EQ(p.console.captured(),
            "\tSUBSTITUINDO MEMORIA...\r\n"
            "ERRO:  10000    LINHA 4\r\n"
            "Constante inferior a -32767 ou superior\r\n"
            "a 32768.\r\n"
            "\r\n\r\n");
  // The words before the error stay; nothing after it is made.
  EXPECT_EQ(rows(p.symbol_list),
            (std::vector<SymbolRow>{{"X", "0010", "0001"}, {"Y", "0020", "0001"}, {"", "0011", "0002"}}));

  // The same input in debug mode sends the report to the status file and leaves the console empty.
  // The layout differs too: the tag is in angle brackets, three blanks stand before LINHA instead
  // of four, and the message is on one line.
  Pass4 q(lines, symbols, 1);
  q.run();
  EXPECT_EQ(q.console.captured(), "");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName),
            "<ERRO>  10000   LINHA 4\r\nConstante inferior a -32767 ou superior a 32768.");
}

TEST(AddMemoryWord, RefusesAValueOutsideAWord) {
  TextOut console;
  Reporter rep(console);
  SymbolList symbols;
  // 70000 is 11170 in hexadecimal, above FFFF. The helper returns false, adds no symbol and
  // reports at exactly the place its caller passed in.
  EXPECT_FALSE(add_memory_word(symbols, "#70000", 1, rep, Place::stored(9, 2)));
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_EQ(rep.reports(), std::vector<Report>{Report::coded(ERR_RANGE_16, Place::stored(9, 2), "11170")});
  EXPECT_TRUE(symbols.empty());
}

}  // namespace
}  // namespace z7
