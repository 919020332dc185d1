// What a run is given before it starts, beside its program: a word as t7tool's options and
// the exercise files write it, and where words preset in memory go, by label or address,
// in an assembled program. Reads the assembly's symbols; writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "passes/passes.hpp"

namespace z7::sim {

// A word: decimal from -32768 to 65535 (a negative one as its 16-bit pattern), or
// hexadecimal digits in either case and a final H ("0FFFFH", "7fh").
std::optional<std::uint16_t> parse_word(std::string_view text);

// The label that a stored DB line defines ("TABLE: DB ..." gives TABLE), or "".
std::string_view data_label(std::string_view text);

// A word that the program declared with DB: its address, its value, the source line of its
// DB line, and its label ("" for the further words of a line).
struct DataWord {
  std::uint16_t address = 0;
  std::uint16_t word = 0;
  std::int32_t line = 0;
  std::string_view label;
};

// The DB words of an assembly, in the order of its symbol list: each DB line's label, which
// holds its first word, and the memory words (no name) of the further ones; labels of code
// lines hold no word. A later word at an address takes the place of an earlier one.
std::vector<DataWord> data_words(const Assembly& assembly);

// Whether a target of memory is an address rather than a label: it begins with a digit,
// as a number does in the sources ("0100H", "256"; "ABH" is a label).
bool names_address(std::string_view target);

// The labels of an assembled program and their addresses. A name is looked up as the
// source is read, its letters in upper case.
class ProgramLabels {
 public:
  explicit ProgramLabels(const Assembly& assembly);

  std::optional<std::uint16_t> address(std::string_view label) const;
  // The first label after `address` whose word `count` words written from `address` reach,
  // or "" when they reach none: a preset that runs past the words declared there.
  std::string overrun(std::uint16_t address, std::size_t count) const;
  // A word the program declared with DB, by the label at or before it ("N", "TABELA+2"),
  // or "" for any other address.
  std::string data_name(std::uint16_t address) const;

 private:
  std::vector<std::uint16_t> data_;  // the DB words' addresses, in order
  std::unordered_map<std::string, std::uint16_t> by_name_;
  std::vector<std::pair<std::uint16_t, std::string>> by_address_;  // in address order
};

}  // namespace z7::sim
