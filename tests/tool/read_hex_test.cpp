// The Intel HEX reader: the images z7ari writes, the record forms it accepts, and a table
// of malformed files, each fault reported once with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/read_hex.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

// A record with the given fields and its right checksum, or with `checksum` when it is given.
std::string record(unsigned count, unsigned address, unsigned type, const std::vector<unsigned>& data,
                   int checksum = -1) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The address goes high byte first. The count is written as given and not taken from data, which
  // lets a test build a record whose count is false.
  std::vector<unsigned> bytes{count, address >> 8, address & 0xFF, type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (unsigned b : bytes) sum += b;
  // The checksum brings the sum of all the bytes to a multiple of 256. For count 2, address 0 and
  // data 21 0F the sum is 32, so the checksum is 100 - 32 = CE in hexadecimal. The outer % 256
  // turns 256 into 0 when the sum is already a multiple.
  bytes.push_back(checksum >= 0 ? static_cast<unsigned>(checksum) : (256 - sum % 256) % 256);
  std::string text = ":";
  for (unsigned b : bytes) text += {kDigits[(b >> 4) & 0xF], kDigits[b & 0xF]};
  return text + "\r\n";
}

// The end record: no data, address 0, type 01, and the checksum FF that completes a sum of 1.
const std::string kEnd = ":00000001FF\r\n";

// Formats the findings under the fixed name p.hex, so the expected texts below check the line
// number together with the message.
std::vector<std::string> errors_of(const std::string& text) {
  std::vector<std::string> lines;
  for (const Finding& f : read_hex(text).errors) lines.push_back(format_finding("p.hex", f));
  return lines;
}

TEST(ReadHex, ReadsTheImageThatTheAssemblerWrites) {
  // If the file cannot be read, the empty text fails the next check, since a missing end record is
  // an error.
  std::string text = z7test::read_bytes(t7test::project_file("examples/expected/tabela/tabela.hex")).value_or("");
  HexImage image = read_hex(text);
  EXPECT_TRUE(image.errors.empty());
  // The image is written at its full size, so the zero words after the program count as well.
  EXPECT_EQ(image.word_count(), 128u);
  EXPECT_EQ(image.word(0), 0x210F);
  EXPECT_EQ(image.word(11), 0x6FFA);
  EXPECT_EQ(image.word(13), 0x0FFF);
  EXPECT_EQ(image.word(14), 0x0000);
}

TEST(ReadHex, AcceptsLowerCaseLineFeedsBlankLinesAndPartialImages) {
  // Records in any order and size; bytes that no record gives are zero.
  std::string text = ":0200100012ab31\n\n" + record(1, 0x0003, 0, {0x7F});
  text += ":00000001ff\n";
  HexImage image = read_hex(text);
  EXPECT_TRUE(image.errors.empty());
  EXPECT_EQ(image.word(8), 0x12AB);
  EXPECT_EQ(image.word(1), 0x007F);
  EXPECT_EQ(image.word(0), 0x0000);
  // The count reaches up to the last word given, 8 + 1 = 9, although words 0 and 2 to 7 come from
  // no record.
  EXPECT_EQ(image.word_count(), 9u);
  EXPECT_EQ(read_hex(kEnd).word_count(), 0u);
}

// A record that ends on the high byte of a word still gives that word, its low byte 0.
TEST(ReadHex, ARecordEndingHalfWayThroughAWordCountsThatWord) {
  struct Case {
    const char* name;
    std::string records;
    // The expected word count, which also picks the word compared with last_word: three bytes from
    // 0011 fill the low byte of word 8 and all of word 9, so the count is 10 and word 9 is 0203.
    std::size_t words;
    std::uint16_t last_word;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"one byte",                         record(1, 0x0000, 0, {0xAB}),             1,   0xAB00},
      {"three bytes",                      record(3, 0x0000, 0, {0x21, 0x0F, 0x30}), 2,   0x3000},
      {"three bytes ending on a low byte", record(3, 0x0011, 0, {0x01, 0x02, 0x03}), 10,  0x0203},
      {"one byte after a whole record",    record(2, 0, 0, {0x21, 0x0F}) + record(1, 0x0010, 0, {0x7F}),
                                                                                     9,   0x7F00},
      {"the last high byte of the image",  record(1, 0x00FE, 0, {0x12}),             128, 0x1200},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HexImage image = read_hex(c.records + kEnd);
    EXPECT_TRUE(image.errors.empty());
    EXPECT_EQ(image.word_count(), c.words);
    EXPECT_EQ(image.word(c.words - 1), c.last_word);
  }
}

TEST(ReadHex, ReportsEachMalformedRecordWithItsLine) {
  // A sound record for bytes 0000 and 0001, placed before a fault to move it to a later line or to
  // make a second record for the same byte.
  const std::string good = record(2, 0, 0, {0x21, 0x0F});
  struct Case {
    const char* name;
    std::string text;
    // The complete list expected, so a fault that also set off a second message would fail its
    // case. In "beyond the image", 16 bytes from 00F8 end at 0107, past the last byte 00FF.
    std::vector<std::string> errors;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"wrong checksum", record(2, 0, 0, {0x21, 0x0F}, 0x2C) + kEnd,
       {"p.hex:1: erro: soma de verificacao errada: o registro traz 2C, e a soma pede CE"}},
      {"no colon", good + "0200000021\r\n" + kEnd, {"p.hex:2: erro: a linha nao comeca com \":\", como todo registro"}},
      {"not a hexadecimal digit", ":02000000210G00\r\n" + kEnd,
       {"p.hex:1: erro: caractere G no registro, que so tem digitos hexadecimais depois de \":\""}},
      {"odd number of digits", ":020000002100F\r\n" + kEnd,
       {"p.hex:1: erro: registro com um numero impar de digitos hexadecimais"}},
      {"too short", ":0000\r\n" + kEnd,
       {"p.hex:1: erro: registro curto demais: tem 2 bytes, e um registro tem pelo menos 5 (contagem, endereco, "
        "tipo e soma)"}},
      {"byte count that lies", record(3, 0, 0, {0x21, 0x0F}) + kEnd,
       {"p.hex:1: erro: o registro diz 3 bytes de dados, mas traz 2"}},
      {"unsupported record type", record(2, 0, 4, {0x00, 0x00}) + kEnd,
       {"p.hex:1: erro: tipo de registro 04 nao suportado: a imagem so tem registros 00 (dados) e 01 (fim)"}},
      {"end record with data", good + record(1, 0, 1, {0x00}),
       {"p.hex:2: erro: registro de fim de arquivo com dados"}},
      {"beyond the image", record(16, 0x00F8, 0, std::vector<unsigned>(16, 0)) + kEnd,
       {"p.hex:1: erro: o registro passa do fim da imagem de 128 palavras: bytes 00F8 a 0107, e a imagem vai so ate "
        "00FF"}},
      {"byte given twice", good + record(1, 0x0001, 0, {0x0F}) + kEnd,
       {"p.hex:2: erro: o byte 0001 ja foi dado na linha 1"}},
      {"record after the end", good + kEnd + good, {"p.hex:3: erro: registro depois do registro de fim de arquivo"}},
      {"no end record", good + record(2, 0x0010, 0, {0x31, 0x00}),
       {"p.hex:2: erro: falta o registro de fim de arquivo (:00000001FF)"}},
      {"empty file", "", {"p.hex:1: erro: falta o registro de fim de arquivo (:00000001FF)"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errors_of(c.text), c.errors);
  }
}

}  // namespace
}  // namespace z7::tool
