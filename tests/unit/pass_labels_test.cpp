// Pass 3 on the lines and symbols that pass 2 leaves: every name operand becomes a
// constant (byte rules of LDL and LDH, displacements of the jumps with their range), and
// the lines are routed into code_lines and data_lines.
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

// LDL and LDH have byte fields and the jumps 12-bit fields. MOV has no constant field at all, yet
// its names still become four-digit constants without an error: pass 3 does not compare them with
// the template.
constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "LDH - 1 1 1 1 4 3 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "MOV - 1 1 1 2 4 4 -1 0 0 OP RD A B OP RD A B\n"
    "$ENDFLAGS\n"
    "JMPD - 0 1 1 1 4 5 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "JSRD - 0 1 1 1 4 6 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "JND - 0 1 1 1 4 7 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "JZD - 0 1 1 1 4 8 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "JCD - 0 1 1 1 4 9 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "JVD - 0 1 1 1 4 A -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 0 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

// The complete console text of a run without errors while debug_mode is 0; it is compared as a
// whole.
constexpr const char* kProgress = "\tSUBSTITUINDO LABELs...\r\n";

// The labels the replacement cases refer to.
const std::vector<SymbolRow> kSymbols = {
    {"BUF", "0012", "1234"},  {"LOOP", "0004", "0000"},  {"Y", "0020", "00FF"},
    {"ZERO", "0000", "0000"}, {"TOP", "FFFF", "0000"},   {"FAR", "0800", "0000"},
    {"FAR1", "0801", "0000"}, {"F1001", "1001", "0000"}, {"MID", "8000", "0000"},
};

// The input and output lists of one run, new for each case. rep is built from console, so console
// has to stay declared above it.
struct Pass3 {
  InstrList instr_list;
  LineList all_lines;
  LineList code_lines;
  LineList data_lines;
  SymbolList symbol_list;
  TextOut console;
  Reporter rep{console};

  // Line rows are text, number and address; symbol rows are name, address and value. The last two
  // are easy to swap: BUF stands at address 0012 and has the value 1234. With debug_mode 1 the
  // error report goes to the status file instead of the console.
  Pass3(const std::vector<LineRow>& lines, const std::vector<SymbolRow>& symbols, int debug_mode = 0) {
    load_instruction_set_text(instr_list, kIsa);
    for (const auto& [text, number, address] : lines) all_lines.add_line(text, number, address);
    for (const auto& [name, address, value] : symbols) symbol_list.add_symbol(name, address, value);
    rep.debug_mode = debug_mode;
  }
  // all_lines is rewritten in place, while code_lines and data_lines start empty and are filled by
  // the pass.
  void run() { substitute_labels(instr_list, all_lines, code_lines, data_lines, symbol_list, rep); }
};

// address is where the line itself stands; the jumps need it because their result is relative to
// it.
struct ReplaceCase {
  const char* name;
  std::string text;
  std::string address;
  std::string expected;
};

// '#NAME' means the label's address and 'NAME' its value, except for jumps, which take the address
// in both forms. A displacement is target - (address + 1), taken as a signed 16-bit number and
// written with three digits. From 0010 to LOOP at 0004 it is 4 - 11H = -13, written FF3. The
// 16-bit wrap makes a jump from FFFF to 0000 a displacement of 0, and one from 0000 to FFFF a
// displacement of -2, written FFE. LDL and LDH write two digits, the other instructions and DB
// four.
TEST(SubstituteLabels, ReplacesNamesByConstants) {
  const std::vector<ReplaceCase> cases = {
      {"LDL, address form: low byte of the address", "LDL R1,#BUF", "0000", "LDL R1,#12H"},
      {"LDL, value form: low byte of the value", "LDL R1,BUF", "0000", "LDL R1,#34H"},
      {"LDH, value form: high byte of the value", "LDH R1,BUF", "0000", "LDH R1,#12H"},
      {"LDH, address form: high byte of the address", "LDH R1,#BUF", "0000", "LDH R1,#00H"},
      {"other instruction, value form", "MOV R1,BUF", "0000", "MOV R1,#1234H"},
      {"other instruction, address form", "MOV R1,#BUF", "0000", "MOV R1,#0012H"},
      {"value of an instruction's label", "MOV R1,LOOP", "0000", "MOV R1,#0000H"},
      {"JMPD backwards", "JMPD LOOP", "0010", "JMPD #FF3H"},
      {"JMPD backwards, address form", "JMPD #LOOP", "0010", "JMPD #FF3H"},
      {"JMPD takes the address even in value form", "JMPD BUF", "0010", "JMPD #001H"},
      {"JSRD forwards", "JSRD Y", "0010", "JSRD #00FH"},
      {"JMPD to its own line", "JMPD LOOP", "0004", "JMPD #FFFH"},
      {"JMPD to the next word", "JMPD LOOP", "0003", "JMPD #000H"},
      {"JMPD at FFFF to 0000", "JMPD ZERO", "FFFF", "JMPD #000H"},
      {"JMPD at 0000 to FFFF", "JMPD TOP", "0000", "JMPD #FFEH"},
      {"JMPD at 0001 to FFFF", "JMPD #TOP", "0001", "JMPD #FFDH"},
      {"largest forward displacement", "JMPD FAR", "0000", "JMPD #7FFH"},
      {"largest backward displacement", "JMPD ZERO", "07FF", "JMPD #800H"},
      {"JND carries the displacement", "JND LOOP", "0010", "JND #FF3H"},
      {"JZD carries the displacement", "JZD LOOP", "0010", "JZD #FF3H"},
      {"JCD carries the displacement", "JCD #LOOP", "0010", "JCD #FF3H"},
      {"JVD carries the displacement", "JVD Y", "0010", "JVD #00FH"},
      {"DB line, value form", "X: DB #1,Y", "0010", "X: DB #1,#00FFH"},
      {"DB line, address form", "X: DB #1,#Y", "0010", "X: DB #1,#0020H"},
      {"DB line, whole value", "X: DB #1,BUF,#2", "0010", "X: DB #1,#1234H,#2"},
      {"a constant jump operand is left to pass 5", "JMPD #-3", "0000", "JMPD #-3"},
      {"a far constant jump operand is left to pass 5", "JMPD #4096", "0000", "JMPD #4096"},
      {"a glued directive token holds no name", ".ORG#5X", "0000", ".ORG#5X"},
      {"a name after a glued directive is replaced", ".ORG#5,Y", "0000", ".ORG#5#00FFH"},
      {"the leading blank of a label's instruction line goes", " LDL R1,BUF", "0000", "LDL R1,#34H"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pass3 p({{c.text, 3, c.address}}, kSymbols);
    p.run();
    EXPECT_EQ(p.rep.error_flag, 0);
    EXPECT_EQ(p.console.captured(), kProgress);
    ASSERT_EQ(p.all_lines.size(), 1u);
    // The result is read from all_lines, since a directive line such as .ORG is not copied to
    // either of the other lists.
    EXPECT_EQ(p.all_lines[0].text(), c.expected);
  }
}

// A line is routed by what it holds, not by the section it stands in: NOP comes after .ENDCODE and
// still goes to code_lines. Directives and lines with just a label go to neither list. JMPD at
// 0001 to LOOP at 0000 gives 0 - 2 = -2, hence #FFEH.
TEST(SubstituteLabels, RoutesLinesIntoCodeAndData) {
  Pass3 p({{".CODE", 1, "0000"},
           {"LOOP:", 2, "0000"},
           {" LDL R1,BUF", 3, "0000"},
           {"JMPD LOOP", 4, "0001"},
           {".ENDCODE", 5, "0002"},
           {"BUF: DB #12H,LOOP", 6, "0002"},
           {".ORG#10H", 7, "0004"},
           {"NOP", 8, "0010"}},
          {{"LOOP", "0000", "0000"}, {"BUF", "0002", "0012"}});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  // Numbers and addresses must stay as they were, because later error reports and the encoded
  // output refer to them.
  EXPECT_EQ(rows(p.all_lines), (std::vector<LineRow>{{".CODE", 1, "0000"},
                                                     {"LOOP:", 2, "0000"},
                                                     {"LDL R1,#12H", 3, "0000"},
                                                     {"JMPD #FFEH", 4, "0001"},
                                                     {".ENDCODE", 5, "0002"},
                                                     {"BUF: DB #12H,#0000H", 6, "0002"},
                                                     {".ORG#10H", 7, "0004"},
                                                     {"NOP", 8, "0010"}}));
  // The routed lines carry the replaced text, so the pass has to rewrite a line before it copies
  // it.
  EXPECT_EQ(rows(p.code_lines),
            (std::vector<LineRow>{{"LDL R1,#12H", 3, "0000"}, {"JMPD #FFEH", 4, "0001"}, {"NOP", 8, "0010"}}));
  EXPECT_EQ(rows(p.data_lines), (std::vector<LineRow>{{"BUF: DB #12H,#0000H", 6, "0002"}}));
  // Pass 3 leaves the code at its starting value "0000"; the code text of instructions is made in
  // pass 5.
  for (const SourceLine& l : p.code_lines) EXPECT_EQ(l.code, "0000");
  for (const SourceLine& l : p.data_lines) EXPECT_EQ(l.code, "0000");
}

// One of the two lists may stay empty without an error. The line "L:" in the first program holds
// no data, so it is missing from data_lines too.
TEST(SubstituteLabels, ProgramsWithoutCodeOrWithoutData) {
  Pass3 data_only({{"X: DB #1", 1, "0000"}, {"L:", 2, "0001"}}, {{"X", "0000", "0001"}, {"L", "0001", "0000"}});
  data_only.run();
  EXPECT_EQ(data_only.rep.error_flag, 0);
  EXPECT_TRUE(data_only.code_lines.empty());
  EXPECT_EQ(rows(data_only.data_lines), (std::vector<LineRow>{{"X: DB #1", 1, "0000"}}));

  Pass3 code_only({{"NOP", 1, "0000"}}, {});
  code_only.run();
  EXPECT_EQ(code_only.rep.error_flag, 0);
  EXPECT_EQ(rows(code_only.code_lines), (std::vector<LineRow>{{"NOP", 1, "0000"}}));
  EXPECT_TRUE(code_only.data_lines.empty());
}

// Each ",BUF" grows from four to seven characters, so the line goes from 248 to 428. Both the line
// in all_lines and its copy in data_lines must hold the longer text whole.
TEST(SubstituteLabels, LongLinesAreHeldWhole) {
  std::string text = "X: DB #1";
  std::string expected = "X: DB #1";
  for (int i = 0; i < 60; ++i) {
    text += ",BUF";
    expected += ",#1234H";
  }
  Pass3 p({{text, 1, "0000"}}, kSymbols);
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.all_lines[0].text(), expected);
  ASSERT_EQ(p.data_lines.size(), 1u);
  EXPECT_EQ(p.data_lines[0].text(), expected);
}

// A line that must fail at a given address, with the expected error code, token and report text.
struct ErrorCase {
  const char* name;
  std::string text;
  std::string address;
  int code;
  std::int32_t token;  // the index of the token the error stands at
  // For an undeclared label this is the token as written, with its '#'. For a range error it is
  // the displacement in hexadecimal, negative ones as 32 bits. For an invalid digit it is the
  // constant without '#' and base letter.
  std::string report_text;
};

// The range is checked on the whole 16-bit displacement before it is cut to 12 bits: F1001 from
// 0000 gives 1000H, which would otherwise turn into 000 and jump to the next word. The wrap
// decides the sign at half the memory: from 0000 to 8000 it is 7FFF, but from FFFF to 8000 it is
// -32768, shown as FFFF8000. A label before DB counts as token 0, so in "X: DB #1,FOO" the name is
// token 3.
TEST(SubstituteLabels, EachErrorWithItsPlace) {
  const std::vector<ErrorCase> cases = {
      {"undeclared name, value form", "MOV R1,FOO", "0000", ERR_UNDECLARED_LABEL, 2, "FOO"},
      {"undeclared name, address form", "MOV R1,#FOO", "0000", ERR_UNDECLARED_LABEL, 2, "#FOO"},
      {"undeclared name on a DB line", "X: DB #1,FOO", "0000", ERR_UNDECLARED_LABEL, 3, "FOO"},
      {"undeclared jump target", "JMPD FOO", "0000", ERR_UNDECLARED_LABEL, 1, "FOO"},
      {"JMPD one word too far forward", "JMPD FAR1", "0000", ERR_RANGE_12, 1, "800"},
      {"JMPD one word too far back", "JMPD ZERO", "0800", ERR_RANGE_12, 1, "FFFFF7FF"},
      {"JMPD by 4096 is no jump to the next word", "JMPD F1001", "0000", ERR_RANGE_12, 1, "1000"},
      {"JMPD half the memory away", "JMPD ZERO", "8000", ERR_RANGE_12, 1, "7FFF"},
      {"JMPD to the middle", "JMPD #MID", "0000", ERR_RANGE_12, 1, "7FFF"},
      {"JMPD at FFFF to the middle", "JMPD MID", "FFFF", ERR_RANGE_12, 1, "FFFF8000"},
      {"JSRD too far", "JSRD FAR1", "0000", ERR_RANGE_12, 1, "800"},
      {"JND too far", "JND FAR1", "0000", ERR_RANGE_12, 1, "800"},
      {"JZD too far", "JZD #FAR1", "0000", ERR_RANGE_12, 1, "800"},
      {"JCD too far", "JCD FAR1", "0000", ERR_RANGE_12, 1, "800"},
      {"JVD too far back", "JVD ZERO", "0801", ERR_RANGE_12, 1, "FFFFF7FE"},
      {"invalid hexadecimal digit", "MOV R1,#1GH", "0000", ERR_NOT_HEX, 2, "1G"},
      {"invalid binary digit", "MOV R1,#12B", "0000", ERR_NOT_BINARY, 2, "12"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pass3 p({{"NOP", 6, "0000"}, {c.text, 7, c.address}}, kSymbols);
    p.run();
    EXPECT_TRUE(p.rep.failed());
    EXPECT_EQ(p.rep.reports(), std::vector<Report>{Report::coded(c.code, Place::stored(7, c.token), c.report_text)});
  }
}

// A temporary folder is needed for the status file that runs with debug_mode 1 write.
class SubstituteLabelsErrors : public z7test::TempDirTest {};

TEST_F(SubstituteLabelsErrors, ReportBytesAndStop) {
  // From 0000 to FAR1 at 0801 the displacement is 800H = 2048, one more than the field takes. The
  // rows are used for two runs, and each Pass3 builds its own lists from them, so the first run
  // cannot affect the second.
  const std::vector<LineRow> lines = {{"NOP", 6, "0000"}, {"JMPD FAR1", 7, "0000"}, {"MOV R1,BUF", 8, "0001"}};
  Pass3 p(lines, kSymbols);
  p.run();
  // The console breaks the range message into two lines and adds blank lines after it; the status
  // file below has it on one line and ends without a line break.
  EXPECT_EQ(p.console.captured(),
            "\tSUBSTITUINDO LABELs...\r\n"
            "ERRO:  800    LINHA 7\r\n"
            "Constante inferior a -2047 ou superior\r\n"
            "a 2048.\r\n"
            "\r\n\r\n");
  // The pass stops at the error: the next line is neither rewritten nor routed.
  EXPECT_EQ(rows(p.code_lines), (std::vector<LineRow>{{"NOP", 6, "0000"}}));
  EXPECT_EQ(p.all_lines[2].text(), "MOV R1,BUF");

  Pass3 q(lines, kSymbols, 1);
  q.run();
  EXPECT_EQ(q.console.captured(), "");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName),
            "<ERRO>  800   LINHA 7\r\nConstante inferior a -2047 ou superior a 2048.");

  // The report keeps the '#' of the address form. It is shorter than the one already in the
  // folder, so the comparison also shows that the old status file was replaced and not partly
  // overwritten.
  Pass3 r({{"MOV R1,#FOO", 2, "0000"}}, kSymbols, 1);
  r.run();
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  #FOO   LINHA 2\r\nLabel nao declarado.");
}

}  // namespace
}  // namespace z7
