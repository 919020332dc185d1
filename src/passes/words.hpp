// What the passes share about memory words and their addresses, and no one else reads:
// the range of a word's value and the four-digit text of an address (pass 1 and pass 4).
#pragma once

#include <cstdint>
#include <string>

namespace z7 {

// A memory word holds a 16-bit value, signed or unsigned.
inline bool fits_word(std::int32_t value) { return value >= -32768 && value <= 65535; }

// An address as four hexadecimal digits: word addresses wrap modulo 0x10000.
std::string address_text(std::int64_t address);

}  // namespace z7
