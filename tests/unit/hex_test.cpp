// The HEX image writer: the fixed 17-line layout, words from code_lines in list order,
// checksums, error 105 for code texts that are not four hexadecimal digits, open
// failures and the progress line.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "empty_image.hpp"
#include "output/writers.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using z7test::kEmptyImage;
using z7test::read_bytes;

// The writer prints this before it opens the output, so it also comes ahead of the error text when
// the open fails.
const char kProgress[] = "\tMONTANDO ARQUIVO .HEX ...\r\n";

// Drops everything up to and including the first CR LF. Tests that fill only the first eight words
// put their own first record in front of the rest.
std::string empty_image_without_first_line() {
  std::string image = kEmptyImage;
  return image.substr(image.find("\r\n") + 2);
}

// Every data record's bytes, checksum included, add up to 0 modulo 256.
bool checksum_ok(const std::string& record) {
  // Eleven characters are the shortest record: the colon and five bytes in hex for count, two
  // address bytes, type and checksum. The digits must pair up, so the length without the colon is
  // even.
  if (record.size() < 11 || record[0] != ':' || (record.size() - 1) % 2 != 0) return false;
  unsigned sum = 0;
  // For the end record ":00000001FF" the sum is 1 + 255 = 256, which is 0 modulo 256. std::stoul
  // throws on a pair that does not start with a number, so this is meant for well-formed records.
  for (std::size_t i = 1; i + 1 < record.size(); i += 2) sum += std::stoul(record.substr(i, 2), nullptr, 16);
  return sum % 256 == 0;
}

// Splits at CR LF without keeping it. Text that ends in CR LF gives no empty last line, while a
// last piece without a line end is kept, so a cut-off file still shows its tail.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start != bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

class WriteHex : public z7test::TempDirTest {
 protected:
  // Runs the writer over code lines holding `codes`; returns what the console got.
  std::string run(const std::vector<std::string>& codes, int debug_mode = 0, const std::string& name = "P.hex") {
    LineList code_lines;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      code_lines.add_line("X", static_cast<std::int32_t>(i + 1), "0000");
      // add_line takes only the text, line number and address, so the code is set afterwards on
      // the entry just added.
      code_lines.last()->code = codes[i];
    }
    TextOut console;
    Reporter rep(console);
    rep.debug_mode = debug_mode;
    write_hex(name, code_lines, rep);
    error_flag = rep.error_flag;
    return console.captured();
  }
  // Set by run(), so it is read after the call. The start value -1 matches neither 0 nor 1, so a
  // check made without a run fails.
  int error_flag = -1;
};

TEST_F(WriteHex, EmptyCodeListGivesTheEmptyImage) {
  EXPECT_EQ(run({}), kProgress);
  EXPECT_EQ(error_flag, 0);
  EXPECT_EQ(read_bytes("P.hex"), std::optional<std::string>(kEmptyImage));
  for (const std::string& line : split_lines(kEmptyImage)) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(checksum_ok(line));
  }
}

TEST_F(WriteHex, FirstRecordTable) {
  struct Case {
    std::vector<std::string> codes;
    const char* first_line;
  };
  // For 1234 ABCD the bytes 10, 12, 34, AB and CD add up to 1CE in hex. The low byte CE needs 32
  // to reach 100, hence the checksum 32. With eight words of FFFF the sum is 1000, whose low byte
  // is already 0, so the checksum must be 00 and not overflow to a third digit.
  const std::vector<Case> cases = {
      {{"1234", "ABCD"}, ":100000001234ABCD00000000000000000000000032"},
      {{"1A27"}, ":100000001A270000000000000000000000000000AF"},
      {{"2112", "3FFE"}, ":1000000021123FFE00000000000000000000000080"},
      {{"FFFF", "FFFF", "FFFF", "FFFF", "FFFF", "FFFF", "FFFF", "FFFF"}, ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00"},
      {{"0001"}, ":1000000000010000000000000000000000000000EF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    std::filesystem::remove("P.hex");
    run(c.codes);
    EXPECT_EQ(error_flag, 0);
    EXPECT_EQ(read_bytes("P.hex"),
              std::optional<std::string>(std::string(c.first_line) + "\r\n" + empty_image_without_first_line()));
  }
}

TEST_F(WriteHex, OnlyTheFirstHundredTwentyEightWords) {
  std::vector<std::string> codes;
  for (int k = 0; k < 128; ++k) {
    char word[5];
    // Gives the words 0100 to 017F, each different, so a word in the wrong place shows. The buffer
    // holds four digits and the terminating null.
    std::snprintf(word, sizeof word, "%04X", 0x100 + k);
    codes.push_back(word);
  }
  // Word 129, one more than the image holds. It is dropped without an error.
  codes.push_back("BEEF");
  run(codes);
  EXPECT_EQ(error_flag, 0);
  std::optional<std::string> bytes = read_bytes("P.hex");
  ASSERT_TRUE(bytes);
  const std::vector<std::string> lines = split_lines(*bytes);
  // 128 words at eight to a record make 16 data records, and the end record is the seventeenth
  // line.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
  for (std::size_t r = 0; r < 16; ++r) {
    SCOPED_TRACE(r);
    char header[10];
    // The address counts bytes, 16 to a record, so the last data record has 00F0. The nine
    // characters and the null fill the buffer exactly.
    std::snprintf(header, sizeof header, ":10%04zX00", 16 * r);
    std::string data;
    for (std::size_t i = 0; i < 8; ++i) data += codes[8 * r + i];
    // Nine characters of header, 32 of data and two of checksum.
    ASSERT_EQ(lines[r].size(), 43u);
    EXPECT_EQ(lines[r].substr(0, 9), header);
    EXPECT_EQ(lines[r].substr(9, 32), data);
    EXPECT_TRUE(checksum_ok(lines[r]));
  }
  EXPECT_EQ(lines[16], ":00000001FF");
  EXPECT_EQ(bytes->find("BEEF"), std::string::npos);
}

TEST_F(WriteHex, LineAddressesDoNotPlaceWords) {
  // Code that starts at ".ORG #100H" still fills the image from offset 0.
  LineList code_lines;
  // Built by hand because run() gives every line the address 0000. Here the addresses are 0100 and
  // 0101, and the words must still land at offset 0.
  code_lines.add_line("LDL R1,#5", 2, "0100");
  code_lines.last()->code = "1234";
  code_lines.add_line("JMPD #FFEH", 3, "0101");
  code_lines.last()->code = "ABCD";
  TextOut console;
  Reporter rep(console);
  write_hex("P.hex", code_lines, rep);
  EXPECT_EQ(rep.error_flag, 0);
  EXPECT_EQ(read_bytes("P.hex"), std::optional<std::string>(":100000001234ABCD00000000000000000000000032\r\n" +
                                                            empty_image_without_first_line()));
}

TEST_F(WriteHex, ReplacesAnExistingFile) {
  // Longer than the image, which is 16 records of 45 bytes and an end line of 13, 733 bytes in
  // all, so any old bytes left behind would show.
  z7test::write_bytes("P.hex", std::string(5000, 'J'));
  run({});
  EXPECT_EQ(read_bytes("P.hex"), std::optional<std::string>(kEmptyImage));
}

TEST_F(WriteHex, DebugModeWritesNothingToTheConsole) {
  EXPECT_EQ(run({"1A27"}, 1), "");
  EXPECT_EQ(error_flag, 0);
  EXPECT_FALSE(std::filesystem::exists("debug.inf"));
  std::optional<std::string> bytes = read_bytes("P.hex");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 45), ":100000001A270000000000000000000000000000AF\r\n");
}

// A code text that is not exactly four upper-case hexadecimal digits stops the writer
// with error 105, the code text, line 0; the file ends where the text was written.
TEST_F(WriteHex, BadCodeTextIsErrorOneHundredFive) {
  struct Case {
    std::vector<std::string> codes;
    std::string bad;
    std::string file;
  };
  // The bad text is written as it stands, whatever its length, after the good words before it, and
  // then the file stops without checksum or line end. An empty text therefore leaves the bare
  // record header.
  const std::vector<Case> cases = {
      {{"12ab"}, "12ab", ":1000000012ab"},
      {{"1234", "ABC"}, "ABC", ":100000001234ABC"},
      {{"12345"}, "12345", ":1000000012345"},
      {{""}, "", ":10000000"},
      {{"1234", "12 4"}, "12 4", ":10000000123412 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code text \"" + c.bad + "\"");
    std::filesystem::remove("P.hex");
    std::string console = run(c.codes);
    EXPECT_EQ(error_flag, 1);
    EXPECT_EQ(console, std::string(kProgress) + "ERRO:  " + c.bad +
                           "    LINHA 0\r\nNumero nao esta na base hexadecimal.\r\n\r\n\r\n");
    std::optional<std::string> bytes = read_bytes("P.hex");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, c.file);
    EXPECT_EQ(bytes->find(":00000001FF"), std::string::npos);
  }
}

TEST_F(WriteHex, BadCodeTextAfterTheFirstRecord) {
  std::vector<std::string> codes(9, "0000");
  // Index 8 is the first word of the second record. The first record is already complete with its
  // checksum F0 (10 + F0 = 100 in hex), and the second stops after the address 0010 and the bad
  // text.
  codes[8] = "00G0";
  run(codes);
  EXPECT_EQ(error_flag, 1);
  EXPECT_EQ(read_bytes("P.hex"),
            std::optional<std::string>(":1000000000000000000000000000000000000000F0\r\n:1000100000G0"));
}

TEST_F(WriteHex, BadCodeTextInDebugMode) {
  EXPECT_EQ(run({"12ab"}, 1), "");
  EXPECT_EQ(error_flag, 1);
  EXPECT_EQ(read_bytes("debug.inf"),
            std::optional<std::string>("<ERRO>  12ab   LINHA 0\r\nNumero nao esta na base hexadecimal."));
}

TEST_F(WriteHex, OpenFailureInBothModes) {
  EXPECT_EQ(run({}, 0, "nodir/P.hex"), std::string(kProgress) + "ERRO NA ABERTURA DO ARQUIVO nodir/P.hex\r\n\r\n");
  EXPECT_EQ(error_flag, 1);
  EXPECT_FALSE(std::filesystem::exists("debug.inf"));

  // Runs after the console case because it creates debug.inf, which the check above expects to be
  // absent.
  EXPECT_EQ(run({}, 1, "nodir/P.hex"), "");
  EXPECT_EQ(error_flag, 1);
  EXPECT_EQ(read_bytes("debug.inf"), std::optional<std::string>("ERRO NA ABERTURA DO ARQUIVO nodir/P.hex\r\n"));
  // Neither the missing folder nor a partial output may be left behind by the failed opens.
  EXPECT_EQ(z7test::entries(dir()), (std::set<std::string>{"debug.inf"}));
}

}  // namespace
}  // namespace z7
