// The instruction-set description loader, from text and from a file, and find_slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "isa/load_instruction_set.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

// Loads instruction-set descriptions from strings and from files, then checks the records left in
// the list and the slots that find_slot picks from a record. Reading starts after a $INST line;
// from there an instruction line and its flag lines up to $ENDFLAGS alternate, until $ENDINST
// stands where an instruction is expected. Text tests need only a list, while file tests also pass
// a Reporter, whose flag, console and debug.inf show how the opening went.
const char kLdlLine[] = "LDL - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL";
const char kJmpdLine[] = "JMPD - 0 1 1 1 4 3 -12 0 0 OP A B C OP A B C";

// Keeps list order and repeated names, so a comparison with the result also checks the order of
// the records and how many there are.
std::vector<std::string> names_of(const InstrList& list) {
  std::vector<std::string> names;
  for (const InstrDef& d : list) names.push_back(d.Nome);
  return names;
}

// Each call starts from an empty list, so no record of one table row can show up in the next.
std::vector<std::string> load_names(const std::string& text) {
  InstrList list;
  load_instruction_set_text(list, text);
  return names_of(list);
}

// The two groups of slot names use the same four words in a different order, so reading the groups
// the wrong way round would fail. The codes are compared as text, unlike the five numbers before
// them.
TEST(LoadInstructionSet, ReadsEveryFieldInOrder) {
  InstrList list;
  load_instruction_set_text(list,
                            "$INST\n"
                            "ST  STORE -2 +3 1 2 7 5 -1 -1 0 S1 S2 S3 S4 S3 S2 S1 S4\n"
                            "$ENDFLAGS\n"
                            "$ENDINST\n");
  // Stops the test here if the count is wrong, since list[0] below needs a record.
  ASSERT_EQ(list.size(), 1u);
  const InstrDef& d = list[0];
  EXPECT_EQ(d.Nome, "ST");
  EXPECT_EQ(d.Sim, "STORE");
  EXPECT_EQ(d.Reg, -2);
  EXPECT_EQ(d.Const, 3);
  EXPECT_EQ(d.Label, 1);
  EXPECT_EQ(d.Palvras, 2);
  EXPECT_EQ(d.Clock, 7);
  EXPECT_EQ(d.Cod1, "5");
  EXPECT_EQ(d.Cod2, "-1");
  EXPECT_EQ(d.Cod3, "-1");
  EXPECT_EQ(d.Cod4, "0");
  // The four slot names come before the four output-order names on the line.
  EXPECT_EQ(d.ord1, "S1");
  EXPECT_EQ(d.ord2, "S2");
  EXPECT_EQ(d.ord3, "S3");
  EXPECT_EQ(d.ord4, "S4");
  EXPECT_EQ(d.camp1, "S3");
  EXPECT_EQ(d.camp2, "S2");
  EXPECT_EQ(d.camp3, "S1");
  EXPECT_EQ(d.camp4, "S4");
}

// Which marker counts depends on what the loader expects at that point. In the blank-line row the
// empty line becomes a record, the LDL line after it is then read as a flag line, and only JMPD
// follows as an instruction. In the lower-case row $endflags and LDL are flag text, while $EndInst
// stands where an instruction is expected and so becomes a mnemonic.
TEST(LoadInstructionSet, TableOfLayouts) {
  // These are std::string copies because the rows join them to literals with +, which two
  // character arrays do not allow.
  const std::string ldl = kLdlLine;
  const std::string jmpd = kJmpdLine;
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> nomes;
  };
  const std::vector<Case> cases = {
      {"empty set", "$INST\n$ENDINST\n", {}},
      {"empty file", "", {}},
      {"end of file before $INST", "LDL - 1 1 1 1 4 2 -1 -8 0\nmore text\n", {}},
      {"preamble that looks like instructions is skipped",
       ldl + "\n$ENDFLAGS\n" + jmpd + "\n$INST\n" + jmpd + "\n$ENDFLAGS\n$ENDINST\n",
       {"JMPD"}},
      {"marker with text after it, after blanks", "  $INST of the set\n" + ldl + "\n$ENDFLAGS\n$ENDINST\n", {"LDL"}},
      {"two blocks with flag lines",
       "$INST\n" + ldl + "\nZ 1\nC 0\n$ENDFLAGS\n" + jmpd + "\nflag text\n$ENDFLAGS done\n$ENDINST\n",
       {"LDL", "JMPD"}},
      {"block without flag lines",
       "$INST\n" + ldl + "\n$ENDFLAGS\n" + jmpd + "\n$ENDFLAGS\n$ENDINST\n",
       {"LDL", "JMPD"}},
      {"$ENDINST among flag lines is a flag line",
       "$INST\n" + ldl + "\n$ENDINST\n$ENDFLAGS\n" + jmpd + "\n$ENDFLAGS\n$ENDINST\n",
       {"LDL", "JMPD"}},
      {"nothing after $ENDINST is read", "$INST\n" + ldl + "\n$ENDFLAGS\n$ENDINST\n" + jmpd + "\n$ENDFLAGS\n", {"LDL"}},
      {"end of file where an instruction is expected", "$INST\n" + ldl + "\n$ENDFLAGS\n", {"LDL"}},
      {"end of file inside flag lines", "$INST\n" + ldl + "\nflag\n", {"LDL"}},
      {"end of file right after the instruction line", "$INST\n" + ldl + "\n", {"LDL"}},
      {"last instruction line without a line end", "$INST\n" + ldl + "\n$ENDFLAGS\n" + jmpd, {"LDL", "JMPD"}},
      {"blank line is an instruction and swallows the next block",
       "$INST\n\n" + ldl + "\n$ENDFLAGS\n" + jmpd + "\n$ENDFLAGS\n$ENDINST\n",
       {"", "JMPD"}},
      {"lower-case markers are not markers",
       "$inst\n" + ldl + "\n$INST\n" + jmpd + "\n$endflags\n" + ldl + "\n$ENDFLAGS\n$EndInst\n$ENDFLAGS\n$ENDINST\n",
       {"JMPD", "$EndInst"}},
      {"marker as part of a token is not a marker",
       "$INSTX\n$INST\n" + ldl + "\n$ENDFLAGSX\n$ENDFLAGS\n$ENDINST\n",
       {"LDL"}},
      {"CR LF line ends", "$INST\r\n" + ldl + "\r\n$ENDFLAGS\r\n$ENDINST\r\n", {"LDL"}},
      {"same mnemonic twice gives two records",
       "$INST\n" + ldl + "\n$ENDFLAGS\n" + ldl + "\n$ENDFLAGS\n$ENDINST\n",
       {"LDL", "LDL"}},
      {"0x1A ends the file", "$INST\n" + ldl + "\n$ENDFLAGS\n\x1A" + jmpd + "\n$ENDFLAGS\n", {"LDL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_names(c.text), c.nomes);
  }
}

// The line holds separators only and so gives no token, yet it still counts as an instruction: one
// record is added with its fields at their empty values.
TEST(LoadInstructionSet, BlankInstructionLineGivesEmptyTextsAndZeros) {
  InstrList list;
  load_instruction_set_text(list, "$INST\n   \t \n$ENDFLAGS\n$ENDINST\n");
  ASSERT_EQ(list.size(), 1u);
  const InstrDef& d = list[0];
  EXPECT_EQ(d.Nome, "");
  EXPECT_EQ(d.Sim, "");
  EXPECT_EQ(d.Reg, 0);
  EXPECT_EQ(d.Palvras, 0);
  EXPECT_EQ(d.Clock, 0);
  EXPECT_EQ(d.Cod1, "");
  EXPECT_EQ(d.ord1, "");
  EXPECT_EQ(d.camp4, "");
}

// The line has nine tokens and ends at Cod2, so every field from Cod3 on has to come out empty.
TEST(LoadInstructionSet, ShortLineFillsTheRestWithEmptiesAndZeros) {
  InstrList list;
  load_instruction_set_text(list, "$INST\nNOP - 0 0 0 1 2 F F\n$ENDFLAGS\n$ENDINST\n");
  ASSERT_EQ(list.size(), 1u);
  const InstrDef& d = list[0];
  EXPECT_EQ(d.Nome, "NOP");
  EXPECT_EQ(d.Palvras, 1);
  EXPECT_EQ(d.Clock, 2);
  EXPECT_EQ(d.Cod1, "F");
  EXPECT_EQ(d.Cod2, "F");
  EXPECT_EQ(d.Cod3, "");
  EXPECT_EQ(d.Cod4, "");
  EXPECT_EQ(d.ord1, "");
  EXPECT_EQ(d.camp4, "");
}

// Nineteen tokens fill a record: two names, five numbers, four codes and eight slot names. The
// last one goes to camp4, so EXTRA and 99 have no field to go to.
TEST(LoadInstructionSet, TokensAfterTheNineteenthAreIgnored) {
  InstrList list;
  load_instruction_set_text(list, std::string("$INST\n") + kLdlLine + " EXTRA 99\n$ENDFLAGS\n$ENDINST\n");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].camp4, "KL");
}

// A run of separators counts as one and a leading one is skipped. If " ," or ", " made an empty
// token, the fields after it would shift and Clock would no longer be 4.
TEST(LoadInstructionSet, SeparatorsAreBlanksTabsAndCommas) {
  InstrList list;
  load_instruction_set_text(list,
                            "$INST\n\tLDL,-,1,1\t1 ,1, 4,2,-1,-8,0,OP,RD,KH,KL,OP,RD,KH,KL\n$ENDFLAGS\n$ENDINST\n");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Nome, "LDL");
  EXPECT_EQ(list[0].Clock, 4);
  EXPECT_EQ(list[0].Cod3, "-8");
  EXPECT_EQ(list[0].camp4, "KL");
}

// A number is an optional single sign and the digits after it, read up to the first other
// character. So 12abc gives 12, 0x10 stops at the x and gives 0, and --1 has no digit after its
// sign and gives 0 without an error.
TEST(LoadInstructionSet, IntegerTokens) {
  struct Case {
    const char* token;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"0", 0}, {"7", 7}, {"+5", 5},  {"-3", -3},  {"12abc", 12}, {"abc", 0},
      {"-", 0}, {"+", 0}, {"--1", 0}, {"0x10", 0}, {"007", 7},    {"2147483647", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    InstrList list;
    // The token under test is third on the line, the place of Reg.
    load_instruction_set_text(list, std::string("$INST\nX - ") + c.token + " 0 0 0 0\n$ENDFLAGS\n$ENDINST\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Reg, c.value);
  }
}

TEST(LoadInstructionSet, FileIsUsedAsWritten) {
  InstrList list;
  const std::string long_name(40, 'M');
  load_instruction_set_text(list, "$INST\nldl - 1 1 1 1 4 2 -1 -8 0 OP RD KH KL OP RD KH KL\n$ENDFLAGS\n" + long_name +
                                      " - 0 0 0 1 1 ABCDE 0 0 0 SLOTNAME_LONG B C D A B C D\n"
                                      "$ENDFLAGS\n$ENDINST\n");
  ASSERT_EQ(list.size(), 2u);
  // No case conversion: a lower-case mnemonic is stored and found only as written.
  EXPECT_NE(list.find_instr("ldl"), nullptr);
  EXPECT_EQ(list.find_instr("LDL"), nullptr);
  // Long texts are kept whole.
  EXPECT_EQ(list[1].Nome, long_name);
  EXPECT_EQ(list[1].Cod1, "ABCDE");
  EXPECT_EQ(list[1].ord1, "SLOTNAME_LONG");
}

// Names are compared whole and with their case, and the first match wins: A fills slots 2 and 3,
// and 2 is returned. An empty name matches an unfilled slot, which gives 1 for the short
// definition, but -1 for the full one, where no slot is empty.
TEST(FindSlot, Table) {
  InstrDef def;
  def.ord1 = "OP";
  def.ord2 = "RD";
  def.ord3 = "A";
  def.ord4 = "A";
  InstrDef short_def;
  short_def.ord1 = "OP";
  struct Case {
    const InstrDef* def;
    const char* name;
    int slot;
  };
  const std::vector<Case> cases = {
      {&def, "OP", 0}, {&def, "RD", 1}, {&def, "A", 2},        {&def, "XX", -1},    {&def, "op", -1},
      {&def, "", -1},  {&def, "O", -1}, {&short_def, "OP", 0}, {&short_def, "", 1},
  };
  for (const Case& c : cases) {
    // Both definitions are asked for "OP" and for the empty name, so the trace has to tell which
    // one a failing row used.
    SCOPED_TRACE(std::string(c.name) + (c.def == &short_def ? " (short)" : ""));
    EXPECT_EQ(find_slot(*c.def, c.name), c.slot);
  }
}

// The tests below use file names without a directory, so set.isa and debug.inf both land in the
// current directory.
class LoadInstructionSetFile : public z7test::TempDirTest {};

TEST_F(LoadInstructionSetFile, ReadsTheNamedFile) {
  z7test::write_bytes("set.isa", std::string("preamble\r\n$INST\r\n") + kLdlLine + "\r\nflags\r\n$ENDFLAGS\r\n" +
                                     kJmpdLine + "\r\n$ENDFLAGS\r\n$ENDINST\r\n");
  InstrList list;
  TextOut console;
  Reporter rep(console);
  // Set beforehand so that the 0 expected below shows the loader clearing the flag, not merely
  // leaving it alone.
  rep.error_flag = 1;
  load_instruction_set(list, rep, "set.isa");
  EXPECT_EQ(rep.error_flag, 0);
  EXPECT_EQ(names_of(list), (std::vector<std::string>{"LDL", "JMPD"}));
  EXPECT_EQ(list[1].Cod2, "-12");
  EXPECT_EQ(console.captured(), "");
  EXPECT_FALSE(std::filesystem::exists("debug.inf"));
}

// Only the opening can fail here: a file without $INST is read to its end and gives an empty list
// with the flag at 0.
TEST_F(LoadInstructionSetFile, AnyContentOpensWithoutError) {
  z7test::write_bytes("set.isa", "no marker at all");
  InstrList list;
  TextOut console;
  Reporter rep(console);
  load_instruction_set(list, rep, "set.isa");
  EXPECT_EQ(rep.error_flag, 0);
  EXPECT_TRUE(list.empty());
}

// The failure to open the description is reported into debug.inf in both modes.
TEST_F(LoadInstructionSetFile, OpenFailureGoesToTheStatusFileInBothModes) {
  // On Linux a directory can be opened for reading and fails only at the first read, so it is a
  // different case from a missing file.
  std::filesystem::create_directory("adir.isa");
  struct Case {
    const char* name;
    int debug_mode;
  };
  const std::vector<Case> cases = {
      {"missing.isa", 0}, {"missing.isa", 1}, {"adir.isa", 0}, {"adir.isa", 1}, {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " debug " + std::to_string(c.debug_mode));
    // Written again for each row, so a report left by the row before cannot satisfy the check, and
    // the old content must be replaced rather than added to.
    z7test::write_bytes("debug.inf", "0");
    InstrList list;
    TextOut console;
    Reporter rep(console);
    rep.debug_mode = c.debug_mode;
    load_instruction_set(list, rep, c.name);
    EXPECT_EQ(rep.error_flag, 1);
    EXPECT_TRUE(list.empty());
    // The console stays empty even with debug_mode 0.
    EXPECT_EQ(console.captured(), "");
    EXPECT_EQ(z7test::read_bytes("debug.inf"),
              std::optional<std::string>(std::string("ERRO NA ABERTURA DO ARQUIVO ") + c.name + "\r\n"));
  }
}

}  // namespace
}  // namespace z7
