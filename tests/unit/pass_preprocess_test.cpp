// Pass 1 on sources held in strings: the stored lines (normal form, line number, address),
// the labels with their first DB values, the location counter, the address wrap, and
// every error of the pass in both report forms.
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

// LDL: one register and one constant or label. NOP: no operand. ADD: two registers, no
// label. TWO: two constants in two words.
constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "ADD - 2 0 0 1 1 1 -1 -1 0 OP RD RS X OP RD RS X\n"
    "$ENDFLAGS\n"
    "TWO - 0 2 0 2 1 5 -4 -4 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

// Expected at the start of the console output when debug mode is off, in failing runs as well.
constexpr const char* kProgress = "\tPRE PROCESSANDO...\r\n";

// What pass 1 needs and leaves: the instruction set, the two lists, the section marks and
// a reporter over a console that keeps its bytes.
struct Pass1 {
  InstrList instr_list;
  Assembly assembly;
  // These three are short names for parts of assembly and must be declared after it. They are
  // references, so a memberwise copy of a Pass1 would still point at the lists of the object it
  // was copied from.
  LineList& all_lines = assembly.all_lines;
  SymbolList& symbol_list = assembly.symbol_list;
  SectionMarks& marks = assembly.marks;
  TextOut console;
  Reporter rep{console};

  // Debug mode has to be set before run, because it decides whether the pass writes to the console
  // or to the status file.
  explicit Pass1(int debug_mode = 0) {
    load_instruction_set_text(instr_list, kIsa);
    rep.debug_mode = debug_mode;
  }
  // Takes the source by value so that it can be moved into the input. Tests that read a real file
  // call preprocess themselves.
  void run(std::string source) {
    preprocess(SourceInput::text(std::move(source)), instr_list, all_lines, symbol_list, marks, rep);
  }
};

// A source that must pass without error, with the complete line and symbol lists it must leave.
// Both lists are compared in order.
struct StoreCase {
  const char* name;
  std::string source;
  std::vector<LineRow> lines;
  std::vector<SymbolRow> symbols;
};

TEST(Preprocess, StoresLinesAddressesAndSymbols) {
  // A line's address is the counter before that line takes effect. "X: DB #5, #6" stands at 0000
  // and moves the counter by two words, so NOP is at 0002; TWO with two constants moves it by 2 +
  // 1 = 3. After .ORG #65535 the next instruction is at FFFF and the one after it at 0000. With A
  // at 0000, a first ": DB #5" there sets A's value to 0005, while ": DB #6" at the free address
  // 0001 gets an unnamed symbol of its own.
  const std::vector<StoreCase> cases = {
      {"empty source", "", {}, {}},
      {"label before instruction leaves the text, counter grows by Palvras",
       "loop: ldl r1, #5 ; first\nnop\n",
       {{" LDL R1,#5", 1, "0000"}, {"NOP", 2, "0001"}},
       {{"LOOP", "0000", "0000"}}},
      {"DB keeps its label and stores the first value",
       "X: DB #5, #6\nNOP\n",
       {{"X: DB #5,#6", 1, "0000"}, {"NOP", 2, "0002"}},
       {{"X", "0000", "0005"}}},
      {"DB alone", "X: DB\nNOP\n", {{"X: DB", 1, "0000"}, {"NOP", 2, "0000"}}, {{"X", "0000", "0000"}}},
      {"DB with a name counts one word",
       "X: DB Y\nY: NOP\n",
       {{"X: DB Y", 1, "0000"}, {" NOP", 2, "0001"}},
       {{"X", "0000", "0000"}, {"Y", "0001", "0000"}}},
      {"DB mixing constants and names",
       "X: DB #1, Y, #2\nNOP\n",
       {{"X: DB #1,Y,#2", 1, "0000"}, {"NOP", 2, "0003"}},
       {{"X", "0000", "0001"}}},
      {"negative and extreme DB values",
       "X: DB #-2\nY: DB #65535\nZ: DB #-32768\n",
       {{"X: DB #-2", 1, "0000"}, {"Y: DB #65535", 2, "0001"}, {"Z: DB #-32768", 3, "0002"}},
       {{"X", "0000", "FFFE"}, {"Y", "0001", "FFFF"}, {"Z", "0002", "8000"}}},
      {".ORG keeps the address the line had before",
       ".ORG #10H\nNOP\n",
       {{".ORG#10H", 1, "0000"}, {"NOP", 2, "0010"}},
       {}},
      {".ORG alone changes nothing",
       "NOP\n.ORG\nNOP\n",
       {{"NOP", 1, "0000"}, {".ORG", 2, "0001"}, {"NOP", 3, "0001"}},
       {}},
      {"label in front of .ORG",
       "NOP\nSTART: .ORG #100H\nNOP\n",
       {{"NOP", 1, "0000"}, {"START: .ORG#100H", 2, "0001"}, {"NOP", 3, "0100"}},
       {{"START", "0001", "0000"}}},
      {"decimal .ORG operand", ".ORG #10\nA:\n", {{".ORG#10", 1, "0000"}, {"A:", 2, "000A"}}, {{"A", "000A", "0000"}}},
      {"the counter wraps at 65536 words",
       ".ORG #65535\nA: NOP\nB: NOP\nC: NOP\n",
       {{".ORG#65535", 1, "0000"}, {" NOP", 2, "FFFF"}, {" NOP", 3, "0000"}, {" NOP", 4, "0001"}},
       {{"A", "FFFF", "0000"}, {"B", "0000", "0000"}, {"C", "0001", "0000"}}},
      {".ORG 65536 and 65537",
       ".ORG #65536\nNOP\n.ORG #65537\nNOP\n",
       {{".ORG#65536", 1, "0000"}, {"NOP", 2, "0000"}, {".ORG#65537", 3, "0001"}, {"NOP", 4, "0001"}},
       {}},
      {"addresses above 131070 keep four digits",
       ".ORG #131071\nA: NOP\n.ORG #131072\nB: NOP\n",
       {{".ORG#131071", 1, "0000"}, {" NOP", 2, "FFFF"}, {".ORG#131072", 3, "0000"}, {" NOP", 4, "0000"}},
       {{"A", "FFFF", "0000"}, {"B", "0000", "0000"}}},
      {"negative .ORG gives the 16-bit pattern", ".ORG #-5\nNOP\n", {{".ORG#-5", 1, "0000"}, {"NOP", 2, "FFFB"}}, {}},
      {".ORG with a further operand", ".ORG #5, X\nNOP\n", {{".ORG#5,X", 1, "0000"}, {"NOP", 2, "0006"}}, {}},
      {"unknown directive is kept", ".FOO\n", {{".FOO", 1, "0000"}}, {}},
      {"section directives, two on one line",
       ".CODE\n.ENDCODE\n.DATA .ENDDATA\n",
       {{".CODE", 1, "0000"}, {".ENDCODE", 2, "0000"}, {".DATA.ENDDATA", 3, "0000"}},
       {}},
      {"a comment glued to a token belongs to the name", "LDL R1,R2;X\n", {{"LDL R1,R2;X", 1, "0000"}}, {}},
      {"blank, separator-only and comment lines use up line numbers",
       "\n; demo\n \t ,\nNOP\n",
       {{"NOP", 4, "0000"}},
       {}},
      {"two constant operands move the counter by Palvras plus one",
       "TWO #1, #2\nNOP\n",
       {{"TWO #1,#2", 1, "0000"}, {"NOP", 2, "0003"}},
       {}},
      {"CR bytes are dropped", "nop\r\nadd r1,\tr2\r\n", {{"NOP", 1, "0000"}, {"ADD R1,R2", 2, "0001"}}, {}},
      {"only a to z are uppercased; a register name with a colon is a label",
       "\xE1x: nop\nr1:\tldl r1,,#5\n",
       {{" NOP", 1, "0000"}, {" LDL R1,#5", 2, "0001"}},
       {{"\xE1X", "0000", "0000"}, {"R1", "0001", "0000"}}},
      {"the literal -1 is a DB value", "X: DB #-1\n", {{"X: DB #-1", 1, "0000"}}, {{"X", "0000", "FFFF"}}},
      {"an empty label merges into the symbol at its address",
       "A: NOP\nB: NOP\n.ORG #0\n: DB #5\n",
       {{" NOP", 1, "0000"}, {" NOP", 2, "0001"}, {".ORG#0", 3, "0002"}, {": DB #5", 4, "0000"}},
       {{"A", "0000", "0005"}, {"B", "0001", "0000"}}},
      {"an empty label past 64K words merges into the symbol at the wrapped address",
       "A: NOP\n.ORG #65536\n: DB #5\n",
       {{" NOP", 1, "0000"}, {".ORG#65536", 2, "0001"}, {": DB #5", 3, "0000"}},
       {{"A", "0000", "0005"}}},
      {"the counter wraps as it moves: an empty label just past FFFF merges into the symbol at 0000",
       "A: DB #1\n.ORG #FFFFH\nNOP\n: DB #7\n",
       {{"A: DB #1", 1, "0000"}, {".ORG#FFFFH", 2, "0001"}, {"NOP", 3, "FFFF"}, {": DB #7", 4, "0000"}},
       {{"A", "0000", "0007"}}},
      {"an empty label at a free address is a symbol of its own",
       "A: NOP\n.ORG #0\n: DB #5\n: DB #6\n",
       {{" NOP", 1, "0000"}, {".ORG#0", 2, "0001"}, {": DB #5", 3, "0000"}, {": DB #6", 4, "0001"}},
       {{"A", "0000", "0005"}, {"", "0001", "0006"}}},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps lines, symbols and marks of one source out of the next.
    Pass1 p;
    p.run(c.source);
    EXPECT_EQ(p.rep.error_flag, 0);
    EXPECT_EQ(p.console.captured(), kProgress);
    EXPECT_EQ(rows(p.all_lines), c.lines);
    EXPECT_EQ(rows(p.symbol_list), c.symbols);
  }
}

TEST(Preprocess, LongLinesAreHeldWhole) {
  // The name stays far longer than a usual source line, so a fixed-size buffer on the way would
  // cut it and fail the comparison.
  const std::string name(300, 'L');
  std::string db_source = "x: db #1";
  std::string db_text = "X: DB #1";
  // Builds the source and its normal form side by side: lower case with a blank after each comma
  // becomes upper case without it. With #1 in front, the line has 120 values.
  for (int i = 0; i < 119; ++i) {
    db_source += ", #2";
    db_text += ",#2";
  }
  Pass1 p;
  p.run("ldl r1, " + std::string(300, 'l') + "\n" + db_source + "\nnop\n");
  EXPECT_EQ(p.rep.error_flag, 0);
  // LDL takes one word, so the DB line is at 0001. Its 120 values are 78 in hexadecimal, and 0001
  // + 0078 = 0079 for NOP.
  const std::vector<LineRow> expected = {{"LDL R1," + name, 1, "0000"}, {db_text, 2, "0001"}, {"NOP", 3, "0079"}};
  EXPECT_EQ(rows(p.all_lines), expected);
  // X holds just the first DB value; the other 119 make no symbols in this pass. The long name
  // used as an operand is not entered either, since it is never defined as a label.
  EXPECT_EQ(rows(p.symbol_list), (std::vector<SymbolRow>{{"X", "0001", "0001"}}));
}

TEST(Preprocess, SectionMarksStartClearedAndRecordTheDirectives) {
  Pass1 p;
  // Starts with each mark set, as if left by an earlier run. Unless the pass cleared them first,
  // .CODE and .DATA would be refused as repeated directives and the two end marks would stay 1.
  p.marks = SectionMarks{1, 1, 1, 1};
  p.run(".CODE\n.DATA\n");
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.marks.code, 1);
  EXPECT_EQ(p.marks.endcode, 0);
  EXPECT_EQ(p.marks.data, 1);
  EXPECT_EQ(p.marks.enddata, 0);
}

// One faulty source with the code, place and text of its single report.
struct ErrorCase {
  const char* name;
  std::string source;
  int code;
  std::int32_t line;
  std::int32_t offset;  // of the token the error stands at, in the line as read
  std::string text;
};

TEST(Preprocess, EachErrorWithItsPlace) {
  const std::vector<ErrorCase> cases = {
      {"label defined twice", "LOOP: NOP\nLOOP: NOP\n", ERR_DUP_LABEL, 2, 0, "LOOP"},
      {"a label defined twice and out of place is 100", "A:\nNOP A:\n", ERR_DUP_LABEL, 2, 4, "A"},
      {"a second empty label", ": DB #7\n: DB #8\n", ERR_DUP_LABEL, 2, 0, ""},
      {"register after a constant", "LDL #5, R1\n", ERR_BAD_FORMAT, 1, 8, "R1"},
      {"register after a label", "X: R1\n", ERR_BAD_FORMAT, 1, 3, "R1"},
      {"name after .ORG", ".ORG X\n", ERR_BAD_FORMAT, 1, 5, "X"},
      {"name opening a line", "NOP\nFOO\n", ERR_BAD_FORMAT, 2, 0, "FOO"},
      // The count check reports the whole line and stands at its mnemonic.
      {"too few operands at the line end", "NOP\nLDL R1\n", ERR_BAD_FORMAT, 2, 0, "LDL R1"},
      {"too few operands before a comment", "ldl r1 ; note\n", ERR_BAD_FORMAT, 1, 0, "LDL R1 ; NOTE"},
      {"whole line as delivered: CR dropped, blanks kept", "  ldl r1, #5, #6\r\n", ERR_BAD_FORMAT, 1, 2,
       "  LDL R1, #5, #6"},
      {"too many registers", "LDL R1, R2, #5\n", ERR_BAD_FORMAT, 1, 0, "LDL R1, R2, #5"},
      {"the mnemonic after a label", "X: LDL R1\n", ERR_BAD_FORMAT, 1, 3, "X: LDL R1"},
      {"a name is no constant without the label flag", "ADD R1, X\n", ERR_BAD_FORMAT, 1, 0, "ADD R1, X"},
      {".CODE twice", ".CODE\n.CODE\n", ERR_DUP_DIRECTIVE, 2, 0, ".CODE"},
      {".ENDCODE twice on one line", ".CODE .ENDCODE .ENDCODE\n", ERR_DUP_DIRECTIVE, 1, 15, ".ENDCODE"},
      {".DATA twice", ".DATA\n\n.DATA\n", ERR_DUP_DIRECTIVE, 3, 0, ".DATA"},
      {".ENDDATA twice", ".DATA\n.ENDDATA\n.ENDDATA\n", ERR_DUP_DIRECTIVE, 3, 0, ".ENDDATA"},
      {".ENDDATA before .DATA", ".CODE\n.ENDDATA\n", ERR_ENDDATA_BEFORE_DATA, 2, 0, ".ENDDATA"},
      {".ENDCODE before .CODE", ".DATA\n.ENDCODE\n", ERR_ENDCODE_BEFORE_CODE, 2, 0, ".ENDCODE"},
      {"invalid hexadecimal digit", "LDL R1, #1GH\n", ERR_NOT_HEX, 1, 8, "1G"},
      {"invalid binary digit", "NOP\nLDL R1, #12B\n", ERR_NOT_BINARY, 2, 8, "12"},
      {"DB without a label", "\n\nDB #5\n", ERR_DB_WITHOUT_LABEL, 3, 0, "DB"},
      {"DB after an instruction", "X: NOP DB\n", ERR_DB_WITHOUT_LABEL, 1, 7, "DB"},
      {"second label on a line", "A: B:\n", ERR_LABEL_POSITION, 1, 3, "B:"},
      {"label after an instruction", "NOP X:\n", ERR_LABEL_POSITION, 1, 4, "X:"},
      {"second instruction on a line", "NOP NOP\n", ERR_INSTR_POSITION, 1, 4, "NOP"},
      {"instruction as an operand", "LDL R1, NOP\n", ERR_INSTR_POSITION, 1, 8, "NOP"},
      {"constant after a directive", ".CODE #5\n", ERR_CONST_POSITION, 1, 6, "#5"},
      {"constant after a label", "X: #5\n", ERR_CONST_POSITION, 1, 3, "#5"},
      {"first DB value above 65535", "X: DB #65536\n", ERR_RANGE_16, 1, 6, "10000"},
      {"first DB value below -32768", "NOP\nX: DB #-32769\n", ERR_RANGE_16, 2, 6, "FFFF7FFF"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pass1 p;
    p.run(c.source);
    EXPECT_TRUE(p.rep.failed());
    // Place::as_read carries a character offset, because pass 1 still has the line as written. The
    // later passes report a token index in the stored line through Place::stored.
    EXPECT_EQ(p.rep.reports(), std::vector<Report>{Report::coded(c.code, Place::as_read(c.line, c.offset), c.text)});
  }
}

// Base for the tests that touch files: the status file of debug mode and the source files given by
// name.
class PreprocessErrors : public z7test::TempDirTest {};

TEST(Preprocess, ConsoleReportBytes) {
  Pass1 p;
  p.run("LOOP: NOP\nLOOP: NOP\n");
  EXPECT_EQ(p.console.captured(),
            "\tPRE PROCESSANDO...\r\n"
            "ERRO:  LOOP    LINHA 2\r\n"
            "Declaracao duplificada do label.\r\n"
            "\r\n\r\n");

  // This message contains the single byte E1 for the accented letter. The escape ends there
  // because the following l is not a hexadecimal digit.
  Pass1 q;
  q.run("ldl r1\n");
  EXPECT_EQ(q.console.captured(),
            "\tPRE PROCESSANDO...\r\n"
            "ERRO:  LDL R1    LINHA 1\r\n"
            "Instrucao com formato inv\xE1lido.\r\n"
            "\r\n\r\n");
}

TEST_F(PreprocessErrors, StatusFileReportBytes) {
  Pass1 p(1);
  p.run("NOP\nldl r1\n");
  EXPECT_EQ(p.console.captured(), "");
  // The status form spells the same message with a plain a, has no closing line ends and shows the
  // token with three blanks before LINHA.
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  LDL R1   LINHA 2\r\nInstrucao com formato invalido.");

  // A second failing run in the same directory. The file must then hold this report alone, so it
  // is replaced and not appended to. For this error the status form has no message line after the
  // place.
  Pass1 q(1);
  q.run("NOP NOP\n");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  NOP   LINHA 1");
}

TEST(Preprocess, AnErrorLeavesWhatWasStoredWithDecimalAddresses) {
  Pass1 p;
  // .ORG sets the counter to 20, A's NOP takes one word, and B and C are both met at 21. The last
  // NOP is there to show that reading stops at the fault.
  p.run(".ORG #20\nA: NOP\nB: C:\nNOP\n");
  EXPECT_EQ(p.rep.error_flag, 1);
  EXPECT_EQ(p.console.captured(), kProgress + console_form(ERR_LABEL_POSITION, 3, "C:"));
  // Addresses become four hexadecimal digits only when the pass succeeds; after an error they are
  // still plain decimal, so 20 appears here and not 0014. The faulty line itself is not stored,
  // although its first label B has already been entered.
  EXPECT_EQ(rows(p.all_lines), (std::vector<LineRow>{{".ORG#20", 1, "0"}, {" NOP", 2, "20"}}));
  // The misplaced label was entered before its position was checked.
  EXPECT_EQ(rows(p.symbol_list),
            (std::vector<SymbolRow>{{"A", "20", "0000"}, {"B", "21", "0000"}, {"C", "21", "0000"}}));
}

TEST_F(PreprocessErrors, ReadsTheSourceFile) {
  // Bytes are written as given, so the CR before each line feed reaches the reader and must be
  // dropped there.
  z7test::write_bytes("PROG.ASM", "x: db #5\r\nnop\r\n");
  Pass1 p;
  preprocess(SourceInput::file("PROG.ASM"), p.instr_list, p.all_lines, p.symbol_list, p.marks, p.rep);
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.console.captured(), kProgress);
  EXPECT_EQ(rows(p.all_lines), (std::vector<LineRow>{{"X: DB #5", 1, "0000"}, {"NOP", 2, "0001"}}));
  EXPECT_EQ(rows(p.symbol_list), (std::vector<SymbolRow>{{"X", "0000", "0005"}}));
}

TEST_F(PreprocessErrors, MissingSourceFileInBothForms) {
  Pass1 p;
  // The progress line comes before the attempt to open the file, so it stands in front of the
  // error. An open error has no line number or token.
  preprocess(SourceInput::file("NOPE.ASM"), p.instr_list, p.all_lines, p.symbol_list, p.marks, p.rep);
  EXPECT_EQ(p.rep.error_flag, 1);
  EXPECT_EQ(p.console.captured(), "\tPRE PROCESSANDO...\r\nERRO NA ABERTURA DO ARQUIVO NOPE.ASM\r\n\r\n");
  // With debug mode off, a failure must leave no status file behind.
  EXPECT_FALSE(std::filesystem::exists(kStatusFileName));

  Pass1 q(1);
  preprocess(SourceInput::file("NOPE.ASM"), q.instr_list, q.all_lines, q.symbol_list, q.marks, q.rep);
  // The flag is set in debug mode too, so a caller can detect the failure even though the console
  // stays empty.
  EXPECT_EQ(q.rep.error_flag, 1);
  EXPECT_EQ(q.console.captured(), "");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "ERRO NA ABERTURA DO ARQUIVO NOPE.ASM\r\n");
}

// Debug mode keeps the console silent on success as well, not just when an error goes to the
// status file.
TEST(Preprocess, NoProgressLineInDebugMode) {
  Pass1 p(1);
  p.run("NOP\n");
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.console.captured(), "");
}

}  // namespace
}  // namespace z7
