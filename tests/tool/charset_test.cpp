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

// explain prints the assembler's Windows-1252 messages in UTF-8 on this platform.
class CharsetCommand : public z7test::TempDirTest {};

TEST_F(CharsetCommand, ExplainPrintsTheAssemblersMessageInUtf8) {
  const std::string src = (dir() / "p.asm").string();
  z7test::write_bytes(src, "  ADD R1\n");
  t7test::ProgramRun run = t7test::run_t7tool({"explain", t7test::project_file("examples/z7.isa"), src});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, t7test::tool_lines(src + ":1: erro: Instrucao com formato inv\xC3\xA1lido. (  ADD R1)\n"));
}

}  // namespace
}  // namespace z7::tool
