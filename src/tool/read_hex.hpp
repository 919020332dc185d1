// The reader of Intel HEX images: data and end-of-file records, checksums verified, every
// malformed record reported with its line. Reads the text of a .hex file; writes the
// 256-byte image (128 words) and the findings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "output/writers.hpp"
#include "tool/command_line.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// The image that z7ari writes, two bytes a word.
inline constexpr std::size_t kImageBytes = 2 * kImageWords;

struct HexImage {
  std::array<std::uint8_t, kImageBytes> bytes{};  // bytes no record gives are 0
  std::array<bool, kImageBytes> given{};
  std::vector<Finding> errors;

  // Word k, high byte first.
  std::uint16_t word(std::size_t k) const { return static_cast<std::uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]); }
  // One past the last word that a record gives a byte of; 0 for an image without data.
  std::size_t word_count() const;
};

HexImage read_hex(const std::string& text);

// The image of the HEX file a command names, or nothing after its errors (or its failure
// to read) went to standard error.
std::optional<HexImage> read_hex_input(Run& run, const std::string& name);

}  // namespace z7::tool
