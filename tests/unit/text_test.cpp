// The text layer: lines from byte strings and files, tokens, token classes, the normal
// form that append_token rebuilds, and the register names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.hpp"
#include "diag/errors.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using namespace std::string_literals;

// fetch_line returns 0 for each line delivered and non-zero at the end of the input. The same
// string is passed every time, so text left over from an earlier line would show up in the result.
std::vector<std::string> all_lines_of(LineReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (fetch_line(line, reader) == 0) {
    lines.push_back(line);
    if (lines.size() > 100000) break;  // a reader that never ends
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& bytes) {
  LineReader reader(bytes);
  return all_lines_of(reader);
}

// The rows fix these rules: a line feed ends a line, a CR is dropped wherever it stands, and 0x1A
// ends the whole input. A NUL cuts only its own line: "AB", NUL, "CD" gives "AB", and reading goes
// on after the line feed. A rest without a line feed is still a line, unless nothing but a CR is
// in it.
TEST(FetchLine, TableOfByteStrings) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, because some rows hold a NUL that must count as part
    // of the input.
    std::string bytes;
    std::vector<std::string> lines;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"empty input", "", {}},
      {"one empty line", "\n", {""}},
      {"two empty lines", "\n\n", {"", ""}},
      {"LF line ends", "A\nB C\n", {"A", "B C"}},
      {"CR LF line ends", "A\r\nB C\r\n", {"A", "B C"}},
      {"CR in the middle is dropped", "AB\rC\n", {"ABC"}},
      {"CR only line is empty", "\r\n", {""}},
      {"CR before end of input only", "A\n\r", {"A"}},
      {"last line without line feed", "A\nB", {"A", "B"}},
      {"last line with CR only", "A\r", {"A"}},
      {"0x1A ends the input", "A\n\x1A"s + "B\n", {"A"}},
      {"0x1A ends an unfinished line", "A\nB\x1A" "C\n", {"A", "B"}},
      {"0x1A at the start", "\x1A" "A\n", {}},
      {"0xFF is an ordinary byte", "A\n\xFF" "B\n\xFF\n", {"A", "\xFF" "B", "\xFF"}},
      {"0xFF on an unfinished last line", "A\n\xFF", {"A", "\xFF"}},
      {"bytes above 0x7F kept", "\xE1\xE3\x80\n", {"\xE1\xE3\x80"}},
      {"NUL cuts the line", "AB\0CD\nEF\n"s, {"AB", "EF"}},
      {"NUL at line start", "\0X\nY\n"s, {"", "Y"}},
      {"NUL on last line without line feed", "A\nB\0C"s, {"A", "B"}},
      {"tabs and commas kept", "\tA,B\n", {"\tA,B"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(c.bytes), c.lines);
  }
}

// An unfinished last line is still reported with 0; the end comes only with the next call. Asking
// again after that is allowed and gives 1 each time.
TEST(FetchLine, KeepsReportingTheEndAfterIt) {
  LineReader reader(std::string("A"));
  std::string line;
  EXPECT_EQ(fetch_line(line, reader), 0);
  EXPECT_EQ(line, "A");
  EXPECT_EQ(fetch_line(line, reader), 1);
  EXPECT_EQ(fetch_line(line, reader), 1);
}

// The first copy ends with a line feed and the second with the end of the input, so both ways of
// finishing a line are tried at 5000 characters.
TEST(FetchLine, LongLinesAreDeliveredWhole) {
  std::string long_line(5000, 'X');
  EXPECT_EQ(lines_of(long_line + "\n" + long_line), (std::vector<std::string>{long_line, long_line}));
}

// Each test gets an empty directory of its own, so both can use the relative name in.txt.
class FetchLineFile : public z7test::TempDirTest {};

// Reading from a file goes through blocks; a CR LF split over a block boundary and a
// 0x1A in a later block must not change what is delivered.
TEST_F(FetchLineFile, LinesAcrossBlockBoundaries) {
  std::string bytes;
  std::vector<std::string> expected;
  // Lines of 9 characters + CR LF; 6000 of them cross the 65536-byte boundaries at
  // varying positions inside a line end.
  for (int i = 0; i < 6000; ++i) {
    // Adding 100000000 and dropping the leading 1 pads the number to eight digits: 42 becomes
    // "L00000042". Every line then takes 11 bytes with its CR LF, and 6000 of them make 66000,
    // more than 65536.
    std::string line = "L" + std::to_string(100000000 + i).substr(1);
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  bytes += "LAST";
  expected.push_back("LAST");
  // LAST has no line end, so the 0x1A must both finish that line and stop the reading. The text
  // after it may not appear in the result.
  std::string with_end = bytes + "\x1A" + "NOT READ\r\n";
  z7test::write_bytes("in.txt", with_end);

  // The reader is given only the raw pointer. The owner is declared first, so the file stays open
  // as long as the reader exists.
  FilePtr file = open_binary("in.txt", "r");
  ASSERT_TRUE(file);
  LineReader reader(file.get());
  EXPECT_EQ(all_lines_of(reader), expected);
}

TEST_F(FetchLineFile, ByteAtABlockBoundary) {
  // A CR as the last byte of the first block and its LF as the first of the next.
  std::string bytes(65535, 'A');
  // The 65535 letters fill offsets 0 to 65534, which puts the CR at 65535 and the LF at 65536. The
  // CR must still be dropped, and the LF must end the line without adding an empty one.
  bytes += "\r\nB\r\n";
  z7test::write_bytes("in.txt", bytes);
  FilePtr file = open_binary("in.txt", "r");
  ASSERT_TRUE(file);
  LineReader reader(file.get());
  EXPECT_EQ(all_lines_of(reader), (std::vector<std::string>{std::string(65535, 'A'), "B"}));
}

// All 256 byte values are tried, including those that are negative where char is signed. NUL is
// not a separator, although next_token stops at it.
TEST(IsSeparator, ExactlyFiveCharacters) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    bool expected = c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
    EXPECT_EQ(is_separator(static_cast<char>(c)), expected);
  }
}

// next_token returns the length of the token, or 0 when none is left, and moves pos forward, so
// the loop only has to pass the same pos again. The limit ends the loop if pos should ever stop
// advancing.
std::vector<std::string> tokens_of(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  std::size_t pos = 0;
  while (next_token(text, pos, token) != 0) {
    tokens.push_back(token);
    if (tokens.size() > 1000) break;
  }
  return tokens;
}

// A run of separators counts as one, and leading or trailing ones yield no empty tokens. A
// semicolon does not separate, so "A;B" stays one token and a comment has to be recognised by its
// class. A NUL ends the text even when more follows.
TEST(NextToken, TableOfLines) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", {}},
      {" \t,,\r\n ", {}},
      {"LDL R1,#5", {"LDL", "R1", "#5"}},
      {"  R1 ,, #5;", {"R1", "#5;"}},
      {"\tX: DB #5,\t#6  ", {"X:", "DB", "#5", "#6"}},
      {"A;B ;C", {"A;B", ";C"}},
      {"AB\0CD EF"s, {"AB"}},
      {"\0AB"s, {}},
      {"\xE1\xFF" "A B", {"\xE1\xFF" "A", "B"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens_of(c.text), c.tokens);
  }
}

// The first call skips two blanks, takes "R1" from offsets 2 and 3 and stops at 4. The second
// skips offsets 4 to 7 and takes "#5;" from 8 to 10, which leaves pos at 11, the size of the text.
TEST(NextToken, PositionStopsOnTheSeparatorAfterTheToken) {
  const std::string text = "  R1 ,, #5;";
  std::size_t pos = 0;
  std::string token;
  EXPECT_EQ(next_token(text, pos, token), 2u);
  EXPECT_EQ(token, "R1");
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(next_token(text, pos, token), 3u);
  EXPECT_EQ(token, "#5;");
  EXPECT_EQ(pos, text.size());
  // The old content shows that a call which finds nothing also empties the token, so a caller
  // never sees the previous one again.
  token = "stale";
  EXPECT_EQ(next_token(text, pos, token), 0u);
  EXPECT_EQ(token, "");
  EXPECT_EQ(pos, text.size());
  EXPECT_EQ(next_token(text, pos, token), 0u);
}

// The position must not step over the NUL. If it did, a later call would deliver "CD", which lies
// behind the end of the text.
TEST(NextToken, StaysOnTheNulOnceTheTextIsUsedUp) {
  const std::string text = "AB\0CD"s;
  std::size_t pos = 0;
  std::string token;
  EXPECT_EQ(next_token(text, pos, token), 2u);
  EXPECT_EQ(pos, 2u);
  for (int i = 0; i < 3; ++i) {
    token = "stale";
    EXPECT_EQ(next_token(text, pos, token), 0u);
    EXPECT_EQ(token, "");
    EXPECT_EQ(pos, 2u);
  }
}

InstrList plain_set() {
  InstrList list;
  for (const char* nome : {"LDL", "JMPD", "ADD"}) {
    InstrDef def;
    def.Nome = nome;
    list.add_instr(def);
  }
  return list;
}

// Mnemonics that look like other classes: the instruction test comes before them.
InstrList tricky_set() {
  InstrList list;
  // With the plain set these names would be a register, a directive, DB, .ORG, a label definition,
  // a constant and a comment. All but ";X" become instructions here; the comment test comes even
  // before the instruction test.
  for (const char* nome : {"R2", ".DATA", "DB", ".ORG", "LOOP:", "#5", ";X"}) {
    InstrDef def;
    def.Nome = nome;
    list.add_instr(def);
  }
  return list;
}

// The rows also fix the order of the later tests. A final colon wins over the register, dot and #
// forms, so "R1:", ".ORG:" and "#5:" are label definitions. ".ORG" has its own class only in that
// exact spelling; ".org" and ".ORGX" are plain directives.
TEST(ClassifyToken, TableOfTokens) {
  const InstrList plain = plain_set();
  const InstrList tricky = tricky_set();
  struct Case {
    const char* token;
    const InstrList* set;
    TokenClass cls;
    int flag_after;       // the error flag starts at 0
    const char* console;  // the report, if any
  };
  const char* none = "";
  // Among the # rows, "#12X" and "#5;" count as constants although other characters follow the
  // digits, while "#ABC" and "#X" become names without a report. Only a wrong digit before a B or
  // H suffix is reported: "#12B" has a 2 in a binary number, so it sets the flag, and the message
  // shows "12" without # and suffix.
  const std::vector<Case> cases = {
      {";", &plain, TC_COMMENT, 0, none},
      {";ABC", &plain, TC_COMMENT, 0, none},
      {";X", &tricky, TC_COMMENT, 0, none},
      {"X;Y", &plain, TC_NAME, 0, none},
      {"LDL", &plain, TC_INSTRUCTION, 0, none},
      {"ldl", &plain, TC_NAME, 0, none},
      {"LDL:", &plain, TC_LABEL_DEF, 0, none},
      {"R2", &tricky, TC_INSTRUCTION, 0, none},
      {".DATA", &tricky, TC_INSTRUCTION, 0, none},
      {"DB", &tricky, TC_INSTRUCTION, 0, none},
      {".ORG", &tricky, TC_INSTRUCTION, 0, none},
      {"LOOP:", &tricky, TC_INSTRUCTION, 0, none},
      {"#5", &tricky, TC_INSTRUCTION, 0, none},
      {"R0", &plain, TC_REGISTER, 0, none},
      {"R15", &plain, TC_REGISTER, 0, none},
      {"R00", &plain, TC_NAME, 0, none},
      {"R16", &plain, TC_NAME, 0, none},
      {"R1A", &plain, TC_NAME, 0, none},
      {"R-1", &plain, TC_NAME, 0, none},
      {"LOOP:", &plain, TC_LABEL_DEF, 0, none},
      {":", &plain, TC_LABEL_DEF, 0, none},
      {"R1:", &plain, TC_LABEL_DEF, 0, none},
      {".ORG:", &plain, TC_LABEL_DEF, 0, none},
      {"#5:", &plain, TC_LABEL_DEF, 0, none},
      {".ORG", &plain, TC_ORG, 0, none},
      {".org", &plain, TC_DIRECTIVE, 0, none},
      {".ORGX", &plain, TC_DIRECTIVE, 0, none},
      {".CODE", &plain, TC_DIRECTIVE, 0, none},
      {".", &plain, TC_DIRECTIVE, 0, none},
      {"DB", &plain, TC_DB, 0, none},
      {"DBX", &plain, TC_NAME, 0, none},
      {"#12", &plain, TC_CONSTANT, 0, none},
      {"#0", &plain, TC_CONSTANT, 0, none},
      {"#00", &plain, TC_CONSTANT, 0, none},
      {"#1FH", &plain, TC_CONSTANT, 0, none},
      {"#101B", &plain, TC_CONSTANT, 0, none},
      {"#H", &plain, TC_CONSTANT, 0, none},
      {"#B", &plain, TC_CONSTANT, 0, none},
      {"#", &plain, TC_CONSTANT, 0, none},
      {"#12X", &plain, TC_CONSTANT, 0, none},
      {"#5;", &plain, TC_CONSTANT, 0, none},
      {"#-1", &plain, TC_CONSTANT, 0, none},
      {"#FFFFFFFFH", &plain, TC_CONSTANT, 0, none},
      {"#-5", &plain, TC_CONSTANT, 0, none},
      {"#ABC", &plain, TC_NAME, 0, none},
      {"#X", &plain, TC_NAME, 0, none},
      {"#+0", &plain, TC_NAME, 0, none},
      {"#12B", &plain, TC_NAME, 1, "ERRO:  12    LINHA 6\r\nNumero nao esta na base binaria.\r\n\r\n\r\n"},
      {"#1GH", &plain, TC_NAME, 1, "ERRO:  1G    LINHA 6\r\nNumero nao esta na base hexadecimal.\r\n\r\n\r\n"},
      {"LOOP", &plain, TC_NAME, 0, none},
      {"START", &tricky, TC_NAME, 0, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token) + (c.set == &tricky ? " (tricky set)" : ""));
    // A new console and reporter for each row, so that neither the flag nor a message of one token
    // can reach the next.
    TextOut console;
    Reporter rep(console);
    // The 6 is the line number, which comes back as LINHA 6 in the expected messages.
    EXPECT_EQ(classify_token(c.token, *c.set, rep, 6), c.cls);
    EXPECT_EQ(rep.error_flag, c.flag_after);
    EXPECT_EQ(console.captured(), c.console);
  }
}

// Without mnemonics "LDL" falls through to a name, while "R1" is still a register, since that test
// does not depend on the set.
TEST(ClassifyToken, EmptyInstructionSetHasNoMnemonics) {
  InstrList empty;
  TextOut console;
  Reporter rep(console);
  EXPECT_EQ(classify_token("LDL", empty, rep, 1), TC_NAME);
  EXPECT_EQ(classify_token("R1", empty, rep, 1), TC_REGISTER);
}

// The flag is not sticky: an accepted constant sets it back to 0. A caller that needs to know of
// an earlier error has to read it before classifying the next token.
TEST(ClassifyToken, AcceptedConstantClearsTheErrorFlag) {
  InstrList empty;
  TextOut console;
  Reporter rep(console);
  rep.error_flag = 1;
  EXPECT_EQ(classify_token("#-1", empty, rep, 1), TC_CONSTANT);
  EXPECT_EQ(rep.error_flag, 0);
}

// The separator depends on the two classes. A blank follows a label definition, and an instruction
// or DB before an operand; a comma stands between operands; nothing comes between .ORG or another
// directive and its constant.
TEST(AppendToken, NormalFormTable) {
  struct Tok {
    const char* text;
    TokenClass cls;
  };
  struct Case {
    std::vector<Tok> tokens;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{{"LDL", TC_INSTRUCTION}, {"R1", TC_REGISTER}, {"#5", TC_CONSTANT}}, "LDL R1,#5"},
      {{{"X:", TC_LABEL_DEF}, {"DB", TC_DB}, {"#5", TC_CONSTANT}, {"#6", TC_CONSTANT}}, "X: DB #5,#6"},
      {{{"JMPD", TC_INSTRUCTION}, {"LOOP", TC_NAME}}, "JMPD LOOP"},
      {{{".ORG", TC_ORG}, {"#100H", TC_CONSTANT}}, ".ORG#100H"},
      {{{"LOOP:", TC_LABEL_DEF}}, "LOOP:"},
      {{{"LOOP:", TC_LABEL_DEF}, {"JMPD", TC_INSTRUCTION}, {"LOOP", TC_NAME}}, "LOOP: JMPD LOOP"},
      {{{"START:", TC_LABEL_DEF}, {"LDL", TC_INSTRUCTION}, {"R1", TC_REGISTER}, {"BUF", TC_NAME}}, "START: LDL R1,BUF"},
      {{{"ADD", TC_INSTRUCTION}, {"R1", TC_REGISTER}, {"R2", TC_REGISTER}, {"R3", TC_REGISTER}}, "ADD R1,R2,R3"},
      {{{".CODE", TC_DIRECTIVE}, {"#10", TC_CONSTANT}}, ".CODE#10"},
      {{{".ORG", TC_ORG}, {"#10", TC_CONSTANT}}, ".ORG#10"},
      // Nothing goes before a token that is not an operand.
      {{{"R1", TC_REGISTER}, {"LDL", TC_INSTRUCTION}}, "R1LDL"},
      {{{"#5", TC_CONSTANT}, {"X:", TC_LABEL_DEF}}, "#5X:"},
      {{{"A", TC_NAME}, {"B", TC_NAME}}, "A,B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line;
    // append_token does not remember the class of the last token, so the caller passes it on each
    // time. TC_LINE_START stands for no token yet, and nothing is put before the first one.
    TokenClass previous = TC_LINE_START;
    for (const Tok& t : c.tokens) {
      append_token(t.text, line, t.cls, previous);
      previous = t.cls;
    }
    EXPECT_EQ(line, c.line);
  }
}

// The token is added to the existing text, and the comma comes from the class passed as the
// previous one, TC_REGISTER.
TEST(AppendToken, AppendsToWhatTheLineHolds) {
  std::string line = "LDL R1";
  append_token("#5", line, TC_CONSTANT, TC_REGISTER);
  EXPECT_EQ(line, "LDL R1,#5");
}

// Only R0 to R15 in their shortest spelling have a number; everything else gives -1. "R01" and
// "R00" fail on the leading zero, and "R150" must not be read as R15 with a rest.
TEST(RegisterNames, Table) {
  struct Case {
    const char* token;
    int number;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"R0", 0},   {"R1", 1},    {"R9", 9},    {"R10", 10},  {"R15", 15},
      {"R16", -1}, {"R19", -1},  {"R20", -1},  {"R00", -1},  {"R01", -1},
      {"R1A", -1}, {"R-1", -1},  {"R+1", -1},  {"R", -1},    {"r1", -1},
      {"", -1},    {" R1", -1},  {"R1 ", -1},  {"R150", -1}, {"RR1", -1},
      {"R1:", -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(register_number(c.token), c.number);
    // Both functions must agree on every token. The test is for 0 or more, because R0 is a
    // register with number 0.
    EXPECT_EQ(is_register(c.token), c.number >= 0);
  }
}

}  // namespace
}  // namespace z7
