// The two encodings of t7tool's text: a source line read as UTF-8 when it is valid UTF-8,
// else as Windows-1252, for what is printed and for what a column counts.
#include "tool/charset.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace z7::tool {
namespace {

TEST(Charset, LinesAreUtf8WhenTheyAreValidUtf8ElseWindows1252) {
  struct Case {
    std::string line;
    std::string utf8;     // line_to_utf8
    std::size_t bytes;    // characters_before(line, bytes)...
    std::size_t columns;  // ...is this
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", "", 0, 0},
      {"\tLDL R1, X", "\tLDL R1, X", 5, 5},
      {"A\xC3\x87\xC3\x83O: LDL", "A\xC3\x87\xC3\x83O: LDL", 7, 5},      // AÇÃO in UTF-8: 2 bytes a letter
      {"A\xC7\xC3O: LDL", "A\xC3\x87\xC3\x83O: LDL", 5, 5},               // the same in Windows-1252
      {"\xE2\x82\xAC \x80", "\xC3\xA2\xE2\x80\x9A\xC2\xAC \xE2\x82\xAC", 4, 4},  // one bad byte: all 1252
      {"X \xF0\x9F\x98\x80 Y", "X \xF0\x9F\x98\x80 Y", 7, 4},            // four bytes, one character
      {"AB", "AB", 9, 2},                                                // past the end: the whole line
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(line_to_utf8(c.line), c.utf8);
    EXPECT_EQ(characters_before(c.line, c.bytes), c.columns);
    EXPECT_EQ(is_utf8(c.line), c.line == c.utf8);
    // And back from the column to the bytes before it.
    EXPECT_EQ(bytes_before(c.line, c.columns), std::min(c.bytes, c.line.size()));
  }
  // A text that joins the assembler's Windows-1252 message and a UTF-8 token keeps both.
  EXPECT_EQ(mixed_to_utf8("inv\xE1lido (A\xC3\x87\xC3\x83O)"), "inv\xC3\xA1lido (A\xC3\x87\xC3\x83O)");
}

// Each code point that Windows-1252 has, and only those, gives back the byte it is read from.
TEST(Charset, Windows1252BytesOfCodePoints) {
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    append_windows1252(utf8, static_cast<unsigned char>(b));
    SCOPED_TRACE(b);
    EXPECT_EQ(windows1252_to_utf8(std::string(1, static_cast<char>(b))), utf8);
  }
  struct Case {
    std::uint32_t cp;
    int byte;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {'A', 'A'}, {0, 0}, {0x1A, 0x1A}, {0xE7, 0xE7}, {0xFF, 0xFF}, {0x20AC, 0x80}, {0x0178, 0x9F},
      {0x0081, 0x81}, {0x0080, -1}, {0x0100, -1}, {0x1F600, -1}, {0xFFFD, -1}, {0x2028, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(windows1252_byte(c.cp), c.byte);
  }
  std::string out;
  append_utf8(out, 0x1F600);
  append_utf8(out, 0xE7);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xC3\xA7");
}

// Every control character but the tab and the line feed is shown escaped: C0 and DEL as
// \x1B, a UTF-8 C1 control as \u009B; a text without one is kept as it is.
TEST(Charset, ControlCharactersAreShownEscaped) {
  struct Case {
    std::string text;
    bool utf8;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"ADDI R1, #20 ; nota", true, "ADDI R1, #20 ; nota"},
      {"\tA\n", true, "\tA\n"},
      {"; \x1B[1A\x1B[2K", true, "; \\x1B[1A\\x1B[2K"},
      {std::string("A\x07\x7F\r\x00"
                   "B",
                   6),
       true, "A\\x07\\x7F\\x0D\\x00B"},
      {"\xC2\x9B"
       "2J \xC3\x87",
       true, "\\u009B2J \xC3\x87"},
      // Not UTF-8 (Windows-1252 bytes as they are): 0x9B is a letter there.
      {"\xC2\x9B\x1B", false, "\xC2\x9B\\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(escaped_controls(std::string_view(c.text.data(), c.text.size()), c.utf8), c.shown);
  }
  // The caret's padding takes the width of what is printed: an escaped control is four
  // characters; a tab stays a tab.
  EXPECT_EQ(printed_line("\x1B\tLD"), "\\x1B\tLD");
  EXPECT_EQ(printed_padding("\x1B\tLD", 2), "    \t");
  EXPECT_EQ(printed_padding("A\xC3\x87\x07"
                            "B",
                            3),
            "      ");
}

// explain prints the assembler's Windows-1252 messages in UTF-8 on this platform.
class CharsetCommand : public z7test::TempDirTest {};

TEST_F(CharsetCommand, ExplainPrintsTheAssemblersMessageInUtf8) {
  const std::string src = (dir() / "p.asm").string();
  z7test::write_bytes(src, "  ADD R1\n");
  t7test::ProgramRun run = t7test::run_t7tool({"explain", t7test::project_file("examples/z7.isa"), src});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, t7test::tool_lines(src + ":1: erro: Instrucao com formato inv\xC3\xA1lido. (  ADD R1)\n"));
}

// A source, a description or a HEX file that holds ESC or BEL moves no cursor through any
// command's text: each control character comes out escaped, in every form but --json, whose
// strings escape it as \u001b.
TEST_F(CharsetCommand, NoCommandEchoesAControlCharacterOfAFile) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  auto write = [this](const std::string& name, const std::string& bytes) {
    std::string path = (dir() / name).string();
    z7test::write_bytes(path, bytes);
    return path;
  };
  std::string bad_isa = t7test::bundled_isa();
  bad_isa.replace(bad_isa.find("\nHLT "), 5, "\nH\x1BT ");                    // a mnemonic
  bad_isa.replace(bad_isa.find("OP A B C\nefeito:    "), 8, "OP A\x07 B C");  // a camp of NOP
  const std::string erased = write("apaga.asm", "\tADDI R1, #20 ; \x1B[1A\x1B[2K\n\tHLT\n");
  const std::string label = write("rotulo.asm", "L\x1BX: ADDI R1, #1\n  HLT\n");
  const std::string caret = write("seta.asm", "L\x1BX: ADDI R1, #20\n  HLT\n");
  const std::string bel = write("bel.asm", "  N\x07OP\n");
  const std::string bad = write("esc.isa", bad_isa);
  const std::string hex = write("esc.hex", ":02000000\x1B[2K0000FE\n:00000001FF\n");
  const std::string hlt_hex = write("hlt.hex", ":020000000FFFF0\n:00000001FF\n");
  struct Case {
    std::vector<std::string> args;
    std::string escaped;  // what the output shows of the control character
  };
  const std::vector<Case> cases = {
      {{"lint", isa, erased}, "; \\x1B[1A\\x1B[2K\n"},
      {{"lint", isa, caret}, "    L\\x1BX: ADDI R1, #20\n" + std::string(4 + 17, ' ') + "^\n"},
      {{"lint", isa, erased, "--uma-linha"}, "#20 nao cabe"},
      {{"lint", isa, bel, "--breve"}, "(N\\x07OP)"},
      {{"run", isa, label, "--traco"}, "linha 1: L\\x1BX: ADDI R1, #1"},
      {{"explain", isa, bel}, "N\\x07OP"},
      {{"check", bad}, "camp2 \"A\\x07\""},
      {{"disasm", isa, hex}, "caractere \\x1B no registro"},
      {{"disasm", bad, hlt_hex}, "        H\\x1BT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const t7test::ProgramRun run = t7test::run_t7tool(c.args);
    const std::string all = t7test::without_cr(run.out + run.err);
    for (char ch : all) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_FALSE((b < 0x20 && ch != '\n' && ch != '\t') || b == 0x7F) << "byte " << int{b} << " in\n" << all;
    }
    EXPECT_NE(all.find(c.escaped), std::string::npos) << all;
  }
  const std::string json = t7test::run_t7tool({"lint", isa, bel, "--json"}).out;
  EXPECT_EQ(json.find('\x07'), std::string::npos);
  EXPECT_NE(json.find("(N\\u0007OP)"), std::string::npos) << json;
}

}  // namespace
}  // namespace z7::tool
