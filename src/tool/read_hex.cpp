// Reads an Intel HEX text: ":" count(2) address(4) type(2) data checksum(2) per line, in
// hexadecimal; type 00 data, 01 end of file. Every line is checked and every fault
// reported with its line; bytes beyond the 128-word image are an error.
#include "tool/read_hex.hpp"

#include <algorithm>

#include "core/numbers.hpp"

namespace z7::tool {

namespace {

// A record's digits may be written in either case.
int hex_digit(char c) { return hex_digit_value(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c); }

std::string hex2(unsigned v) { return hex_text(v & 0xFF, 2); }

std::string hex4(unsigned v) { return hex_text(v & 0xFFFF, 4); }

// The bytes of one record line after its ":", or an error text.
bool record_bytes(std::string_view digits, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Checking each character first means the pair loop below never multiplies a negative digit; a
  // blank or a second ":" inside the record is refused here too.
  for (char c : digits) {
    if (hex_digit(c) < 0) {
      error = "caractere " + std::string(1, c) + " no registro, que so tem digitos hexadecimais depois de \":\"";
      return false;
    }
  }
  // Must come before the pairs are read, since each turn of that loop takes digits[i + 1].
  if (digits.size() % 2 != 0) {
    error = "registro com um numero impar de digitos hexadecimais";
    return false;
  }
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(hex_digit(digits[i]) * 16 + hex_digit(digits[i + 1])));
  }
  // A line holding only ":" arrives here with 0 bytes, so bytes[0] is read only once it exists.
  if (bytes.size() < 5) {
    error = "registro curto demais: tem " + std::to_string(bytes.size()) +
            " bytes, e um registro tem pelo menos 5 (contagem, endereco, tipo e soma)";
    return false;
  }
  // The count covers the data alone: a record that says 2 must bring 7 bytes.
  std::size_t expected = 5u + bytes[0];
  if (bytes.size() != expected) {
    error =
        "o registro diz " + std::to_string(bytes[0]) + " bytes de dados, mas traz " + std::to_string(bytes.size() - 5);
    return false;
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
  // The value that brings the sum of the whole record to a multiple of 256. For 00 00 00 01 the
  // sum is 1 and the checksum 255 (FF); the outer % 256 turns 256 into 0 when the sum is already a
  // multiple.
  unsigned wanted = (256 - sum % 256) % 256;
  if (bytes.back() != wanted) {
    error = "soma de verificacao errada: o registro traz " + hex2(bytes.back()) + ", e a soma pede " + hex2(wanted);
    return false;
  }
  return true;
}

}  // namespace

// Searches down from the last byte, so gaps below it count as words. If byte 2 is the last one
// given, b is 3 and the result 2: half a word counts as a whole one.
std::size_t HexImage::word_count() const {
  for (std::size_t b = kImageBytes; b > 0; --b) {
    if (given[b - 1]) return b / 2 + b % 2;
  }
  return 0;
}

// A faulty record is skipped whole and reading goes on, so the image may be partly filled when
// errors is not empty; callers look at errors first.
HexImage read_hex(const std::string& text) {
  HexImage image;
  // The line that gave each byte, meaningful only where image.given is true.
  std::array<std::int32_t, kImageBytes> given_on{};
  std::int32_t line_number = 0;
  bool ended = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    ++line_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // Blank lines still count in line_number, and may follow the end record.
    if (line.empty()) continue;
    auto fail = [&](std::string message) {
      image.errors.push_back(line_finding(line_number, Severity::Error, std::move(message)));
    };
    if (ended) {
      fail("registro depois do registro de fim de arquivo");
      // One finding stands for everything after the end record.
      break;
    }
    if (line.front() != ':') {
      fail("a linha nao comeca com \":\", como todo registro");
      continue;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!record_bytes(line.substr(1), bytes, error)) {
      fail(error);
      continue;
    }
    unsigned count = bytes[0];
    unsigned address = static_cast<unsigned>(bytes[1]) << 8 | bytes[2];
    unsigned type = bytes[3];
    if (type == 0x01) {
      if (count != 0) fail("registro de fim de arquivo com dados");
      // Set even when the record wrongly carries data, so that the missing-end error is not added
      // to that one.
      ended = true;
      continue;
    }
    if (type != 0x00) {
      fail("tipo de registro " + hex2(type) + " nao suportado: a imagem so tem registros 00 (dados) e 01 (fim)");
      continue;
    }
    // The end is exclusive: 2 bytes at 00FE reach 256 and fit, 3 do not.
    if (address + count > kImageBytes) {
      fail("o registro passa do fim da imagem de 128 palavras: bytes " + hex4(address) + " a " +
           hex4(address + count - 1) + ", e a imagem vai so ate 00FF");
      continue;
    }
    // The whole range is checked before anything is written, so a refused record leaves the image
    // untouched; only its first repeated byte is reported.
    bool overlap = false;
    for (unsigned i = 0; i < count && !overlap; ++i) {
      std::size_t at = address + i;
      overlap = image.given[at];
      if (overlap)
        fail("o byte " + hex4(static_cast<unsigned>(at)) + " ja foi dado na linha " + std::to_string(given_on[at]));
    }
    if (overlap) continue;
    for (unsigned i = 0; i < count; ++i) {
      image.bytes[address + i] = bytes[4 + i];
      image.given[address + i] = true;
      given_on[address + i] = line_number;
    }
  }
  if (!ended) {
    image.errors.push_back(
        line_finding(std::max(line_number, 1), Severity::Error, "falta o registro de fim de arquivo (:00000001FF)"));
  }
  return image;
}

std::optional<HexImage> read_hex_input(Run& run, const std::string& name) {
  std::optional<std::string> text = run.input(name);
  if (!text) return std::nullopt;
  HexImage image = read_hex(*text);
  if (!image.errors.empty()) {
    run.findings(run.err, name, image.errors);
    return std::nullopt;
  }
  return image;
}

}  // namespace z7::tool
