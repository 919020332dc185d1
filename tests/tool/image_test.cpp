// The image formats: the exact bytes of each for a small image, and the files read back
// by the tools that load them, where Debian has one installed (srec_cat from srecord for
// the binary, MIF and $readmemh files; iverilog for $readmemh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tool/image.hpp"
#include "tool/read_hex.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

using t7test::crlf;
using z7test::read_bytes;
using z7test::write_bytes;

// Words 210F, 3100 and FFFE, then zeros.
HexImage small_image() {
  return read_hex(
      ":06000000210F3100FFFE9C\r\n"
      ":00000001FF\r\n");
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ImageFormats, ExactBytesOfASmallImage) {
  HexImage image = small_image();
  ASSERT_TRUE(image.errors.empty());

  EXPECT_EQ(image_bytes(ImageFormat::Logisim, image), crlf("v2.0 raw\n210f 3100 fffe 0000 0000 0000 0000 0000\n" +
                                                           repeat("0000 0000 0000 0000 0000 0000 0000 0000\n", 15)));

  std::string mif_words = "\t00 : 210F;\n\t01 : 3100;\n\t02 : FFFE;\n";
  const char* digits = "0123456789ABCDEF";
  for (int k = 3; k < 128; ++k) mif_words += std::string("\t") + digits[k / 16] + digits[k % 16] + " : 0000;\n";
  EXPECT_EQ(
      image_bytes(ImageFormat::Mif, image),
      crlf("WIDTH=16;\nDEPTH=128;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n" + mif_words + "END;\n"));

  EXPECT_EQ(image_bytes(ImageFormat::Coe, image),
            crlf("memory_initialization_radix=16;\nmemory_initialization_vector=\n210F,\n3100,\nFFFE,\n" +
                 repeat("0000,\n", 124) + "0000;\n"));

  EXPECT_EQ(image_bytes(ImageFormat::Readmemh, image), crlf("210F\n3100\nFFFE\n" + repeat("0000\n", 125)));

  EXPECT_EQ(image_bytes(ImageFormat::Bin, image), std::string("\x21\x0F\x31\x00\xFF\xFE", 6) + std::string(250, '\0'));
}

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Byte pairs swapped: a 16-bit word laid low byte first.
std::string swapped(std::string bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

class ImageReaders : public z7test::TempDirTest {
 protected:
  void SetUp() override {
    z7test::TempDirTest::SetUp();
    hex_ = read_bytes(t7test::project_file("examples/expected/tabela/tabela.hex")).value_or("");
    write_bytes("tabela.hex", hex_);
    image_ = read_hex(hex_);
    ASSERT_TRUE(image_.errors.empty());
  }

  std::string hex_;
  HexImage image_;
};

TEST_F(ImageReaders, SrecCatReadsTheBinaryMifAndReadmemhFiles) {
  if (!installed("srec_cat")) GTEST_SKIP() << "srec_cat (srecord) is not installed";
  // srec_cat's own reading of the HEX image is the reference.
  ASSERT_EQ(run("srec_cat tabela.hex -intel -o ref.bin -binary"), 0);
  std::string reference = read_bytes("ref.bin").value_or("");
  ASSERT_EQ(reference.size(), kImageBytes);
  EXPECT_EQ(image_bytes(ImageFormat::Bin, image_), reference);

  write_bytes("tabela.mif", image_bytes(ImageFormat::Mif, image_));
  ASSERT_EQ(run("srec_cat tabela.mif -mif -o mif.bin -binary"), 0);
  // srecord 1.64 lays a 16-bit MIF word down low byte first, though its manual says high
  // byte first; either way every word must come back whole.
  std::string from_mif = read_bytes("mif.bin").value_or("");
  EXPECT_TRUE(from_mif == reference || swapped(from_mif) == reference);

  write_bytes("tabela.mem", image_bytes(ImageFormat::Readmemh, image_));
  ASSERT_EQ(run("srec_cat tabela.mem -vmem -o mem.bin -binary"), 0);
  EXPECT_EQ(read_bytes("mem.bin"), reference);
}

TEST_F(ImageReaders, VerilogReadmemhLoadsTheWords) {
  if (!installed("iverilog") || !installed("vvp")) GTEST_SKIP() << "iverilog is not installed";
  write_bytes("tabela.mem", image_bytes(ImageFormat::Readmemh, image_));
  write_bytes("rom.v",
              "module rom;\n"
              "  reg [15:0] mem [0:127];\n"
              "  integer k;\n"
              "  initial begin\n"
              "    $readmemh(\"tabela.mem\", mem);\n"
              "    for (k = 0; k < 128; k = k + 1) $display(\"%h\", mem[k]);\n"
              "    $finish;\n"
              "  end\n"
              "endmodule\n");
  ASSERT_EQ(run("iverilog -o rom.vvp rom.v"), 0);
  ASSERT_EQ(std::system("vvp -n rom.vvp > words.txt 2>&1"), 0);
  std::string expected;
  for (std::size_t k = 0; k < kImageWords; ++k) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint16_t w = image_.word(k);
    expected += {kDigits[w >> 12], kDigits[(w >> 8) & 0xF], kDigits[(w >> 4) & 0xF], kDigits[w & 0xF], '\n'};
  }
  std::string printed = read_bytes("words.txt").value_or("");
  // vvp ends with a line of its own about $finish.
  EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
}

}  // namespace
}  // namespace z7::tool
