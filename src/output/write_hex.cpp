// Writes the HEX image: 16 data records of 8 words (the code texts of the first 128
// lines of code_lines, "0000" for missing words, word k at byte offset 2k whatever the
// line addresses) and the end record. Error 105, line 0: a code text that is not
// exactly four hexadecimal digits; the file then stops there. A failed write is reported.
#include "core/numbers.hpp"
#include "output/writers.hpp"

namespace z7 {

namespace {

constexpr std::size_t kWordsPerRecord = 8;

std::string checksum_text(unsigned sum) { return hex_text((256 - (sum % 256)) % 256, 2); }

}  // namespace

void write_hex_records(TextOut& out, const LineList& code_lines, Reporter& rep) {
  auto line = code_lines.begin();
  unsigned sum = 0;
  for (std::size_t k = 0; k < kImageWords; ++k) {
    if (k % kWordsPerRecord == 0) {
      if (k != 0) out << checksum_text(sum) << "\n";
      unsigned offset = static_cast<unsigned>(2 * k);
      out << ":10" << hex_text(offset, 4) << "00";
      sum = 0x10 + 0x00 + offset + 0x00;
    }
    std::int32_t value = 0;
    if (line != code_lines.end()) {
      const std::string& word = line->code;
      ++line;
      out << word;
      if (!parse_hex(rep, word, value, 0)) return;
      // Each code line is one word: a text of another length would make the record's
      // byte count lie.
      if (word.size() != 4) return rep.report(ERR_NOT_HEX, 0, word);
    } else {
      out << "0000";
    }
    sum += static_cast<unsigned>((value / 256) % 256) + static_cast<unsigned>(value % 256);
  }
  out << checksum_text(sum) << "\n";
  out << ":00000001FF\n";
}

void write_hex(const std::string& name, const LineList& code_lines, Reporter& rep) {
  rep.progress("\tMONTANDO ARQUIVO .HEX ...");
  FilePtr file = rep.open(name, "w");
  if (!file) return;
  OutputFile hex(std::move(file));
  write_hex_records(hex.out(), code_lines, rep);
  if (rep.failed()) return;
  close_output(hex, name, rep);
}

}  // namespace z7
