// The command line: output names, run flags, usage text and banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/driver.hpp"

namespace z7 {
namespace {

// Checks how parse_arguments turns an entry count and strings into output names, modes and console
// text, and checks the layout of the banner separately. Console output goes to a TextOut and is
// compared as captured bytes, so line ends count too. The parsing table takes its expected banner
// from write_banner itself, which leaves the frame, word rows and credit line to the Banner tests.
// Those tests split the same bytes into lines before measuring columns.
const char kUsage[] = "DIGITE (NOME.ASM) [{-l}{-L}]\r\n\r\n\r\n";

std::string banner_bytes() {
  TextOut out;
  write_banner(out);
  return out.captured();
}

// The count decides which slots are read. With four, slot 1 is the listing switch, slot 2 the
// debug switch and slot 3 the description. With three, slot 1 may hold either switch and the
// description stays empty. With five, slots 1 and 3 keep their roles but -D in slot 2 has no
// effect.
TEST(ParseArguments, Table) {
  struct Case {
    const char* name;
    // Passed apart from argv and not always its size: a count of 3 with four strings must still
    // leave the description empty.
    int argc;
    std::vector<std::string> argv;
    int result;
    // Null here, or in symbols and description, selects the expectation built from 300 characters
    // in the checks below. Names drop the last four characters of the source: NAMEX gives N.hex,
    // and a source of four or fewer gives just .hex.
    const char* hex;
    const char* listing;  // "untouched" when the switch is absent
    const char* symbols;
    const char* description;
    int list_mode;
    int debug_mode;
    // True in exactly the rows where debug_mode is 0, since debug mode keeps the console empty.
    bool banner;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"listing and debug", 4, {"PROG.ASM", "-L", "-D", "set.isa"}, 1,
       "PROG.hex", "PROG.txt", "PROG.sym", "set.isa", 1, 1, false},
      {"lower-case listing switch", 4, {"PROG.ASM", "-l", "x", "set.isa"}, 1,
       "PROG.hex", "PROG.txt", "untouched", "set.isa", 1, 0, true},
      {"-D in slot 1 of four is no switch", 4, {"PROG.ASM", "-D", "", "set.isa"}, 1,
       "PROG.hex", "untouched", "untouched", "set.isa", 0, 0, true},
      {"-l in slot 2 of four is no switch", 4, {"PROG.ASM", "", "-l", "d.isa"}, 1,
       "PROG.hex", "untouched", "untouched", "d.isa", 0, 0, true},
      {"three entries, -D in slot 1", 3, {"PROG.ASM", "-D"}, 1,
       "PROG.hex", "untouched", "PROG.sym", "", 0, 1, false},
      {"three entries, -l in slot 1", 3, {"PROG.ASM", "-l"}, 1,
       "PROG.hex", "PROG.txt", "untouched", "", 1, 0, true},
      {"three entries have no slot 3", 3, {"PROG.ASM", "-D", "-D", "set.isa"}, 1,
       "PROG.hex", "untouched", "PROG.sym", "", 0, 1, false},
      {"five entries: no debug switch", 5, {"PROG.ASM", "-l", "-D", "set.isa", "extra"}, 1,
       "PROG.hex", "PROG.txt", "untouched", "set.isa", 1, 0, true},
      {"switches are case-sensitive", 4, {"PROG.ASM", "-T", "-d", "set.isa"}, 1,
       "PROG.hex", "untouched", "untouched", "set.isa", 0, 0, true},
      {"a trailing blank spoils a switch", 4, {"PROG.ASM", "-l ", "-D ", "set.isa"}, 1,
       "PROG.hex", "untouched", "untouched", "set.isa", 0, 0, true},
      {"both switches in one slot", 4, {"PROG.ASM", "-l-D", "", "set.isa"}, 1,
       "PROG.hex", "untouched", "untouched", "set.isa", 0, 0, true},
      {"last four characters dropped whatever they are", 4, {"prog.asm", "-", "-", "s"}, 1,
       "prog.hex", "untouched", "untouched", "s", 0, 0, true},
      {"extension not examined", 4, {"NAMEX", "-L", "-D", "s"}, 1,
       "N.hex", "N.txt", "N.sym", "s", 1, 1, false},
      {"three-character source", 4, {"A.S", "-l", "-D", "s"}, 1, ".hex", ".txt", ".sym", "s", 1, 1, false},
      {"four-character source", 4, {"A.SM", "-", "-", "s"}, 1, ".hex", "untouched", "untouched", "s", 0, 0, true},
      {"empty source", 4, {"", "-", "-", "s"}, 1, ".hex", "untouched", "untouched", "s", 0, 0, true},
      {"directory part is kept", 4, {"dir/sub/Teste.ASM", "-l", "-D", "../z7.isa"}, 1,
       "dir/sub/Teste.hex", "dir/sub/Teste.txt", "dir/sub/Teste.sym", "../z7.isa", 1, 1, false},
      {"long names are kept whole", 4, {std::string(300, 'N') + ".ASM", "-", "-D", std::string(300, 'D')}, 1,
       nullptr, "untouched", nullptr, nullptr, 0, 1, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    // Seeded so that a name left alone can be told from one that was set, even to an empty string.
    options.listing_name = "untouched";
    options.symbol_name = "untouched";
    TextOut console;
    EXPECT_EQ(parse_arguments(c.argc, c.argv, options, console), c.result);
    const std::string base300(300, 'N');
    EXPECT_EQ(options.hex_name, c.hex != nullptr ? c.hex : base300 + ".hex");
    EXPECT_EQ(options.listing_name, c.listing);
    EXPECT_EQ(options.symbol_name, c.symbols != nullptr ? c.symbols : base300 + ".sym");
    EXPECT_EQ(options.description_name, c.description != nullptr ? c.description : std::string(300, 'D'));
    EXPECT_EQ(options.list_mode, c.list_mode);
    EXPECT_EQ(options.debug_mode, c.debug_mode);
    EXPECT_EQ(console.captured(), c.banner ? banner_bytes() : "");
  }
}

// The count alone triggers the usage text: the second case supplies four strings with a count of 2
// and still gets result 0.
TEST(ParseArguments, TooFewEntriesPrintOnlyTheUsageText) {
  struct Case {
    int argc;
    std::vector<std::string> argv;
  };
  const std::vector<Case> cases = {
      {2, {"PROG.ASM", "-D"}},
      {2, {"PROG.ASM", "-l", "-D", "set.isa"}},
      {1, {"PROG.ASM"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argc);
    RunOptions options;
    // Must survive the call, showing that no output name is derived before the early return.
    options.hex_name = "untouched";
    TextOut console;
    EXPECT_EQ(parse_arguments(c.argc, c.argv, options, console), 0);
    EXPECT_EQ(console.captured(), kUsage);
    EXPECT_EQ(options.hex_name, "untouched");
    EXPECT_EQ(options.description_name, "");
    EXPECT_EQ(options.list_mode, 0);
    EXPECT_EQ(options.debug_mode, 0);
  }
}

std::vector<std::string> banner_lines() {
  std::string bytes = banner_bytes();
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each pass steps over the two-byte line end, so after a properly ended banner start equals the
  // total size; an unfinished last line would leave it short.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the banner must end with a line end";
  return lines;
}

TEST(Banner, TwelveLinesOfFortyThreeCharacters) {
  const std::string bytes = banner_bytes();
  // Each line is 43 characters plus CR and LF, 45 bytes, so twelve lines make 540.
  EXPECT_EQ(bytes.size(), 12u * 45u);
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 12u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(lines[i].size(), 43u);
    // The split only removes CR LF pairs, so a lone CR or LF would still be inside a line.
    EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
  }
}

TEST(Banner, FrameAndFixedLines) {
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 12u);
  const std::string border(43, '#');
  const std::string blank = "##" + std::string(39, ' ') + "##";
  EXPECT_EQ(lines[0], border);
  EXPECT_EQ(lines[1], blank);
  EXPECT_EQ(lines[7], blank);
  EXPECT_EQ(lines[9], "##     Compilado em 08/12/2000 as 9h     ##");
  EXPECT_EQ(lines[10], blank);
  EXPECT_EQ(lines[11], border);
}

TEST(Banner, WordRowsAreFiveGlyphsWithBlankGaps) {
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 12u);
  // Summed over all five rows, because a glyph may have a blank row but not be blank throughout.
  std::vector<int> marks_per_glyph(5, 0);
  for (std::size_t row = 2; row <= 6; ++row) {
    SCOPED_TRACE(row + 1);
    const std::string& line = lines[row];
    // Fatal, because the substr calls below throw if the line is shorter than their start column.
    ASSERT_EQ(line.size(), 43u);
    EXPECT_EQ(line.substr(0, 7), "##     ");
    EXPECT_EQ(line.substr(36), "     ##");
    // Columns 7 to 35: five glyphs of 5 columns and four gaps of 1 make 29. Glyph g starts at g *
    // 6, so glyph 1 covers 6 to 10 and the next gap is 11.
    const std::string word = line.substr(7, 29);
    EXPECT_EQ(word.find_first_not_of("# "), std::string::npos);
    for (std::size_t gap : {5u, 11u, 17u, 23u}) EXPECT_EQ(word[gap], ' ') << "column " << gap;
    for (std::size_t g = 0; g < 5; ++g) {
      for (std::size_t col = 0; col < 5; ++col) marks_per_glyph[g] += word[g * 6 + col] == '#' ? 1 : 0;
    }
  }
  for (std::size_t g = 0; g < 5; ++g) EXPECT_GT(marks_per_glyph[g], 0) << "glyph " << g << " is empty";
}

TEST(Banner, CreditLineIsCentredBetweenBlanks) {
  const std::vector<std::string> lines = banner_lines();
  ASSERT_EQ(lines.size(), 12u);
  const std::string& line = lines[8];
  ASSERT_EQ(line.size(), 43u);
  EXPECT_EQ(line.substr(0, 2), "##");
  EXPECT_EQ(line.substr(41), "##");
  const std::string field = line.substr(2, 39);
  std::size_t first = field.find_first_not_of(' ');
  // Stops here on an all-blank field, where first and last would be npos and the margins
  // meaningless.
  ASSERT_NE(first, std::string::npos) << "the credit text is missing";
  std::size_t last = field.find_last_not_of(' ');
  std::size_t left = first;
  std::size_t right = field.size() - 1 - last;
  EXPECT_GE(left, 1u);
  EXPECT_GE(right, 1u);
  // An odd number of spare columns cannot split evenly: 20 characters in 39 leave 9 and 10. The
  // larger margin comes first because unsigned subtraction would wrap.
  EXPECT_LE(left > right ? left - right : right - left, 1u);
}

}  // namespace
}  // namespace z7
