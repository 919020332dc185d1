// Pass 5 on the code lines that pass 3 leaves: each line's code text from its template
// (register digits, constant fields of 4 to 16 bits with their signed ranges, output
// order), the rebuilt text, and the errors of the pass in both report forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/numbers.hpp"
#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "pass_rows.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

// Templates: a fixed digit, "-1" register digits, "-4".."-16" constant fields; some put a
// field where it is not searched (P12, P8, P16) or name a slot that does not exist (BAD).
constexpr const char* kIsa =
    "$INST\n"
    "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n"
    "$ENDFLAGS\n"
    "JMPD - 0 1 1 1 4 3 -12 0 0 OP A B C OP A B C\n"
    "$ENDFLAGS\n"
    "SWP - 2 1 0 1 1 1 -1 -1 -4 OP RD RS K OP RS RD K\n"
    "$ENDFLAGS\n"
    "DUP - 2 1 0 1 1 1 -1 -1 -4 OP RD RS K OP OP RD RS\n"
    "$ENDFLAGS\n"
    "K4 - 0 1 0 1 1 9 0 0 -4 OP A B K OP A B K\n"
    "$ENDFLAGS\n"
    "K8 - 0 1 0 1 1 8 0 -8 0 OP A K L OP A K L\n"
    "$ENDFLAGS\n"
    "K12 - 0 1 0 1 1 7 -12 0 0 OP K L M OP K L M\n"
    "$ENDFLAGS\n"
    "K16 - 0 1 0 1 1 -16 0 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "P12 - 0 1 0 1 1 1 0 -12 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "P8 - 0 1 0 1 1 1 0 0 -8 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "P16 - 0 1 0 1 1 1 -16 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "TWO4 - 0 2 0 1 1 1 -4 -4 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "MIX - 0 1 0 1 1 -4 -8 0 0 A B C D A B C D\n"
    "$ENDFLAGS\n"
    "NOP - 0 0 0 1 1 F 0 0 E A B C D D C B A\n"
    "$ENDFLAGS\n"
    "BAD - 1 0 0 1 1 1 -1 0 0 OP RD X Y OP RD XX Y\n"
    "$ENDFLAGS\n"
    "$ENDINST\n";

// The complete console text of a run that meets no error while debug_mode is 0. Tests compare the
// whole captured output with it, so a single extra byte printed by the pass fails them.
constexpr const char* kProgress = "\tSUBSTITUINDO CODIGO...\r\n";

// Holds what one run of the pass needs, so that each test or table case starts with lists and a
// reporter of its own. console must stay declared before rep: members are initialised in
// declaration order, and rep is built from console.
struct Pass5 {
  InstrList instr_list;
  LineList code_lines;
  TextOut console;
  Reporter rep{console};

  // Each row is text, line number and address, put straight into code_lines as pass 3 would leave
  // them. With debug_mode 1 a reported error goes to the status file and the console stays empty,
  // so tests that pass 1 belong in a temporary folder.
  Pass5(const std::vector<LineRow>& lines, int debug_mode = 0) {
    load_instruction_set_text(instr_list, kIsa);
    for (const auto& [text, number, address] : lines) code_lines.add_line(text, number, address);
    rep.debug_mode = debug_mode;
  }
  // Kept apart from the constructor so that a test can exchange or extend instr_list and
  // code_lines before the pass reads them, as two tests below do.
  void run() { substitute_code(instr_list, code_lines, rep); }
};

// One source line and what the pass makes of it. code is the four output slots joined without
// separators; it is longer than four characters when a slot was never filled and its marker stays
// as text.
struct EncodeCase {
  const char* name;
  std::string text;
  std::string code;
  std::string rebuilt;
};

TEST(SubstituteCode, EncodesFromTheTemplate) {
  // Registers and constants fill the template's slots first, then the slots are written in the
  // output order. SWP R2,R10,#7 fills OP=1, RD=2, RS=A, K=7, and the order OP RS RD K gives 1A27.
  // DUP has the same slots but writes OP OP RD RS, so it gives 112A and K is dropped. For SWP R1
  // the slots RS and K keep "-1" and "-4", hence 1-11-4. MIX has a 4-bit field in slot 1 and an
  // 8-bit field in slots 2 and 3; its single constant 5 goes into both, giving 5, 05 and the fixed
  // 0.
  const std::vector<EncodeCase> cases = {
      {"register and byte", "LDL R1,#12H", "2112", "LDL R1,#12H"},
      {"twelve-bit displacement", "JMPD #FFEH", "3FFE", "JMPD #FFEH"},
      {"output order differs from slot order", "SWP R2,R10,#7", "1A27", "SWP R2,R10,#7"},
      {"a slot written twice, another left out", "DUP R2,R10,#7", "112A", "DUP R2,R10,#7"},
      {"R15 and the largest byte", "LDL R15,#FFH", "2FFF", "LDL R15,#FFH"},
      {"a negative constant jump operand", "JMPD #-3", "3FFD", "JMPD #-3"},
      {"a decimal constant in twelve bits", "K12 #100", "7064", "K12 #100"},
      {"a binary constant in a byte", "K8 #101B", "8005", "K8 #101B"},
      {"#0 in a four-bit field", "K4 #0", "9000", "K4 #0"},
      {"an unfilled register slot stays as text", "SWP R1", "1-11-4", "SWP R1"},
      {"extra registers change nothing", "LDL R1,R2,#5", "2105", "LDL R1,R2,#5"},
      {"literal slots only, in output order", "NOP", "E00F", "NOP"},
      {"literal slots ignore the operands", "NOP R1,#5", "E00F", "NOP R1,#5"},
      {"-12 in slot 3 stays as text", "P12 #5", "10-120", "P12 #5"},
      {"-8 in slot 4 stays as text", "P8 #5", "100-8", "P8 #5"},
      {"-16 in slot 2 stays as text", "P16 #5", "1-1600", "P16 #5"},
      {"a second constant fills the next field of its kind", "TWO4 #3,#4", "1340", "TWO4 #3,#4"},
      {"one constant fills one field of each kind", "MIX #5", "5050", "MIX #5"},
      {"the text is rebuilt from its tokens", " LDL R1,  #12H", "2112", "LDL R1,#12H"},
  };
  // A new Pass5 for each case keeps error_flag and the captured console text of one case out of
  // the next.
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pass5 p({{c.text, 1, "0000"}});
    p.run();
    EXPECT_EQ(p.rep.error_flag, 0);
    EXPECT_EQ(p.console.captured(), kProgress);
    ASSERT_EQ(p.code_lines.size(), 1u);
    EXPECT_EQ(p.code_lines[0].code, c.code);
    // The text is put together again from the tokens, so extra blanks in the source disappear,
    // while the address must come through unchanged.
    EXPECT_EQ(p.code_lines[0].text(), c.rebuilt);
    EXPECT_EQ(p.code_lines[0].address, "0000");
  }
}

// Three different templates in one run: slot contents or an output order kept from an earlier line
// would show up in the code of a later one.
TEST(SubstituteCode, EveryLineGetsItsOwnSlots) {
  Pass5 p({{"LDL R1,#12H", 3, "0000"}, {"JMPD #FFEH", 4, "0001"}, {"SWP R2,R10,#7", 5, "0002"}});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.code_lines[0].code, "2112");
  EXPECT_EQ(p.code_lines[1].code, "3FFE");
  EXPECT_EQ(p.code_lines[2].code, "1A27");
}

// The pass keeps each instruction's output order in a small table of 64 entries; with 200
// instructions, each with its own order of the same four digits, many share an entry, and
// every line, used first in list order and then the other way round, still gets its own.
TEST(SubstituteCode, ManyInstructionsEachKeepTheirOutputOrder) {
  // The 24 orders of the four slots A..D.
  const std::string slots = "ABCD";
  // Holds the 4! = 24 orders; the six inequalities below drop each combination that repeats a
  // slot.
  std::vector<std::string> orders;
  for (char a : slots) {
    for (char b : slots) {
      for (char c : slots) {
        for (char d : slots) {
          if (a != b && a != c && a != d && b != c && b != d && c != d) orders.push_back({a, b, c, d});
        }
      }
    }
  }
  std::string isa = "$INST\n";
  std::vector<std::pair<std::string, std::string>> expected;  // mnemonic, code
  // 200 = 8 * 24 + 8, so each order belongs to at least eight instructions, and neighbours in the
  // list have different orders. A table entry taken over from another instruction would therefore
  // usually give a wrong code.
  for (std::size_t k = 0; k < 200; ++k) {
    const std::string& o = orders[k % orders.size()];
    const std::string name = "I" + std::to_string(k);
    // The template digits are 1 2 3 4 in slots A B C D for each instruction, so the code depends
    // on the output order alone.
    isa += name + " - 0 0 0 1 1 1 2 3 4 A B C D " + o[0] + " " + o[1] + " " + o[2] + " " + o[3] + "\n$ENDFLAGS\n";
    std::string code;
    // Slot A holds '1', B '2' and so on: the order B A D C gives the code 2143.
    for (char slot : o) code += static_cast<char>('1' + (slot - 'A'));
    expected.emplace_back(name, code);
  }
  isa += "$ENDINST\n";
  Pass5 p({});
  // The constructor has already loaded kIsa. An empty list replaces it, so that the size check
  // below counts just the 200 generated instructions.
  p.instr_list = InstrList();
  load_instruction_set_text(p.instr_list, isa);
  ASSERT_EQ(p.instr_list.size(), 200u);
  std::vector<std::pair<std::string, std::string>> lines = expected;
  // The reversed half makes each instruction come back after others have used the table, which a
  // single pass in list order would not test. The list has 400 lines, and the two in the middle
  // both use I199.
  lines.insert(lines.end(), expected.rbegin(), expected.rend());
  for (std::size_t i = 0; i < lines.size(); ++i) p.code_lines.add_line(lines[i].first, 1, hex_text(i, 4));
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  ASSERT_EQ(p.code_lines.size(), lines.size());
  // Mismatches are collected and compared once at the end, so a failure prints one list of wrong
  // lines instead of up to 400 separate messages.
  std::vector<std::string> wrong;  // "line: mnemonic code, wanted code"
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SourceLine& line = p.code_lines[i];
    if (line.text() != lines[i].first || line.code != lines[i].second) {
      wrong.push_back(std::to_string(i) + ": " + std::string(line.text().view()) + " " + std::string(line.code.view()) +
                      ", wanted " + lines[i].second);
    }
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// The progress line is printed even when there is nothing to encode.
TEST(SubstituteCode, EmptyCodeLines) {
  Pass5 p({});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.console.captured(), kProgress);
}

// The ord fields name the slots and the camp fields list the names to write. ord4 is not set here,
// so the empty names in camp1 and camp3 find slot 4: "" gives 4, A gives 1, "" gives 4, B gives 2,
// together 4142. An empty name is thus looked up like the others and is not an error.
TEST(SubstituteCode, AnEmptyOutputNameMatchesAnEmptySlotName) {
  Pass5 p({{"EMP", 1, "0000"}});
  InstrDef def;
  def.Nome = "EMP";
  def.Cod1 = "1";
  def.Cod2 = "2";
  def.Cod3 = "3";
  def.Cod4 = "4";
  def.ord1 = "A";
  def.ord2 = "B";
  def.ord3 = "C";
  def.camp1 = "";
  def.camp2 = "A";
  def.camp3 = "";
  def.camp4 = "B";
  p.instr_list.add_instr(def);
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.code_lines[0].code, "4142");
}

// The line has 101 constants and 306 characters. The template of NOP has no field for them, so its
// code is still F 0 0 E written backwards.
TEST(SubstituteCode, LongLinesAreHeldWhole) {
  std::string text = "NOP #1";
  for (int i = 0; i < 100; ++i) text += ",#1";
  Pass5 p({{text, 1, "0000"}});
  p.run();
  EXPECT_EQ(p.rep.error_flag, 0);
  EXPECT_EQ(p.code_lines[0].text(), text);
  EXPECT_EQ(p.code_lines[0].code, "E00F");
}

// A register token with the four slots before and after the call.
struct RegisterCase {
  const char* name;
  std::string token;
  CodeSlots before;
  CodeSlots after;
};

// A register becomes one hexadecimal digit in the first slot that holds "-1"; later register slots
// wait for the next register. R10 is written as A and R15 as F. R16 is no register, and without a
// "-1" slot there is nowhere to write, so in both cases the slots stay as they were.
TEST(FillRegisterSlot, FillsTheFirstRegisterSlot) {
  const std::vector<RegisterCase> cases = {
      {"R0", "R0", {"1", "-1", "-1", "0"}, {"1", "0", "-1", "0"}},
      {"R10", "R10", {"1", "-1", "-1", "0"}, {"1", "A", "-1", "0"}},
      {"R15 into slot 4", "R15", {"1", "2", "3", "-1"}, {"1", "2", "3", "F"}},
      {"no register slot", "R3", {"1", "-4", "0", "0"}, {"1", "-4", "0", "0"}},
      {"not a register", "R16", {"1", "-1", "-1", "0"}, {"1", "-1", "-1", "0"}},
  };
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The function changes the slots in place, so it works on a copy of the const case.
    CodeSlots slots = c.before;
    fill_register_slot(c.token, slots);
    EXPECT_EQ(slots, c.after);
  }
}

struct FieldCase {
  const char* name;
  CodeSlots before;
  std::string token;
  CodeSlots after;  // unused when an error is expected
  int code;         // 0 when the value fits
  // The rejected value in hexadecimal without leading zeros; a negative one appears as 32-bit
  // two's complement, so -9 is FFFFFFF7.
  std::string report_text;
};

// A field of n bits takes -2^(n-1) up to 2^n - 1, so both signed and unsigned notation fit: 4 bits
// accept -8 to 15. Negative values are stored as two's complement cut to the field, so -3 becomes
// D, FD, FFD or FFFD. Both ends of each range are tested together with the first value beyond
// them.
TEST(FillConstantSlots, SignedRangesOfTheFields) {
  // The marker stands in the first slot of its field, and the zeros after it are overwritten: "-8"
  // in slot 3 covers slots 3 and 4, so #5 there gives 0 and 5, with the leading zero kept.
  const CodeSlots k4 = {"9", "0", "0", "-4"};
  const CodeSlots k8 = {"8", "0", "-8", "0"};
  const CodeSlots k12 = {"7", "-12", "0", "0"};
  const CodeSlots k16 = {"-16", "0", "0", "0"};
  const std::vector<FieldCase> cases = {
      {"4 bits: 15", k4, "#15", {"9", "0", "0", "F"}, 0, ""},
      {"4 bits: 16", k4, "#16", {}, ERR_RANGE_4, "10"},
      {"4 bits: -8", k4, "#-8", {"9", "0", "0", "8"}, 0, ""},
      {"4 bits: -9", k4, "#-9", {}, ERR_RANGE_4, "FFFFFFF7"},
      {"4 bits: -3", k4, "#-3", {"9", "0", "0", "D"}, 0, ""},
      {"4 bits: -1", k4, "#-1", {"9", "0", "0", "F"}, 0, ""},
      {"8 bits: 255", k8, "#255", {"8", "0", "F", "F"}, 0, ""},
      {"8 bits: 256", k8, "#256", {}, ERR_RANGE_8, "100"},
      {"8 bits: -128", k8, "#-128", {"8", "0", "8", "0"}, 0, ""},
      {"8 bits: -129", k8, "#-129", {}, ERR_RANGE_8, "FFFFFF7F"},
      {"8 bits: -3", k8, "#-3", {"8", "0", "F", "D"}, 0, ""},
      {"8 bits: 5", k8, "#5", {"8", "0", "0", "5"}, 0, ""},
      {"12 bits: 4095", k12, "#4095", {"7", "F", "F", "F"}, 0, ""},
      {"12 bits: 4096", k12, "#4096", {}, ERR_RANGE_12, "1000"},
      {"12 bits: -2048", k12, "#-2048", {"7", "8", "0", "0"}, 0, ""},
      {"12 bits: -2049", k12, "#-2049", {}, ERR_RANGE_12, "FFFFF7FF"},
      {"12 bits: -3", k12, "#-3", {"7", "F", "F", "D"}, 0, ""},
      {"12 bits: 5", k12, "#5", {"7", "0", "0", "5"}, 0, ""},
      {"16 bits: 65535", k16, "#65535", {"F", "F", "F", "F"}, 0, ""},
      {"16 bits: 65536", k16, "#65536", {}, ERR_RANGE_16, "10000"},
      {"16 bits: -32768", k16, "#-32768", {"8", "0", "0", "0"}, 0, ""},
      {"16 bits: -32769", k16, "#-32769", {}, ERR_RANGE_16, "FFFF7FFF"},
      {"16 bits: -3", k16, "#-3", {"F", "F", "F", "D"}, 0, ""},
      {"16 bits: 5", k16, "#5", {"0", "0", "0", "5"}, 0, ""},
      {"16 bits: hexadecimal", k16, "#ABCDH", {"A", "B", "C", "D"}, 0, ""},
      {"no field for the constant", {"1", "2", "3", "4"}, "#5", {"1", "2", "3", "4"}, 0, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextOut console;
    Reporter rep(console);
    CodeSlots slots = c.before;
    const bool filled = fill_constant_slots(c.token, slots, rep, Place::stored(3, 1));
    if (c.code == 0) {
      // A constant that finds no field also returns true and changes nothing; false is expected
      // where an error was reported.
      EXPECT_TRUE(filled);
      EXPECT_EQ(rep.error_flag, 0);
      EXPECT_EQ(console.captured(), "");
      EXPECT_EQ(slots, c.after);
    } else {
      EXPECT_FALSE(filled);
      EXPECT_EQ(rep.error_flag, 1);
      // Comparing the whole list also proves that there was exactly one report. The slots are not
      // checked after an error, so callers should not count on their contents.
      EXPECT_EQ(rep.reports(), std::vector<Report>{Report::coded(c.code, Place::stored(3, 1), c.report_text)});
    }
  }
}

// A line that must fail, with the error code, the token it points at and the text shown in the
// report.
struct ErrorCase {
  const char* name;
  std::string text;
  int code;
  std::int32_t token;  // the index of the token the error stands at
  std::string report_text;
};

// Tokens count from 0 at the mnemonic, so in "LDL R1,#-129" the constant is token 2. An unknown
// output name belongs to the template and not to an operand, so it is reported at token 0. For an
// invalid digit the report text is the constant without its '#' and base letter.
TEST(SubstituteCode, EachErrorWithItsPlace) {
  const std::vector<ErrorCase> cases = {
      {"4-bit field too large", "K4 #16", ERR_RANGE_4, 1, "10"},
      {"4-bit field too small", "K4 #-9", ERR_RANGE_4, 1, "FFFFFFF7"},
      {"8-bit field too large", "K8 #256", ERR_RANGE_8, 1, "100"},
      {"byte of LDL too small", "LDL R1,#-129", ERR_RANGE_8, 2, "FFFFFF7F"},
      {"12-bit field too large", "K12 #4096", ERR_RANGE_12, 1, "1000"},
      {"constant jump operand too far", "JMPD #4096", ERR_RANGE_12, 1, "1000"},
      {"16-bit field too large", "K16 #65536", ERR_RANGE_16, 1, "10000"},
      {"16-bit field too small", "K16 #-32769", ERR_RANGE_16, 1, "FFFF7FFF"},
      {"the second of two constants", "TWO4 #3,#16", ERR_RANGE_4, 2, "10"},
      {"output name that names no slot: at the mnemonic", "BAD R1", ERR_FIELD_NOT_FOUND, 0, "campo[i]"},
      {"invalid hexadecimal digit", "LDL R1,#1GH", ERR_NOT_HEX, 2, "1G"},
      {"invalid binary digit", "LDL R1,#12B", ERR_NOT_BINARY, 2, "12"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A good line comes first, so the report must carry the number of the failing line, 9, and not
    // that of the first line.
    Pass5 p({{"NOP", 8, "0000"}, {c.text, 9, "0001"}});
    p.run();
    EXPECT_TRUE(p.rep.failed());
    EXPECT_EQ(p.rep.reports(), std::vector<Report>{Report::coded(c.code, Place::stored(9, c.token), c.report_text)});
  }
}

// A temporary folder is needed because runs with debug_mode 1 write the status file that these
// tests read back.
class SubstituteCodeErrors : public z7test::TempDirTest {};

TEST_F(SubstituteCodeErrors, ReportBytesAndStop) {
  Pass5 p({{"BAD R1", 9, "0000"}, {"LDL R1,#12H", 10, "0001"}});
  p.run();
  // The message contains the single byte E3, not UTF-8. The escape \xE3 ends by itself before the
  // 'o', which is no hexadecimal digit; a letter from a to f there would be taken into the escape.
  EXPECT_EQ(p.console.captured(),
            "\tSUBSTITUINDO CODIGO...\r\n"
            "ERRO:  campo[i]    LINHA 9\r\n"
            "Campo n\xE3o encontrado!\r\n"
            "\r\n\r\n");
  // The pass stops at the error: the next line keeps its code.
  EXPECT_EQ(p.code_lines[1].code, "0000");

  // With debug_mode 1 even the progress line is missing from the console, and the report in the
  // file has no line break at its end.
  Pass5 q({{"K4 #16", 3, "0000"}}, 1);
  q.run();
  EXPECT_EQ(q.console.captured(), "");
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  10   LINHA 3\r\nConstante inferior a -7 ou superior a 8.");

  // Runs in the same folder as the case before. The new report is shorter than the old one, so
  // bytes left over from the earlier status file would make the comparison fail.
  Pass5 r({{"BAD R1", 9, "0000"}}, 1);
  r.run();
  EXPECT_EQ(z7test::read_bytes(kStatusFileName), "<ERRO>  campo[i]   LINHA 9\r\nCampo n\xE3o encontrado!");
}

}  // namespace
}  // namespace z7
