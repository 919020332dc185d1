// Turns the modified UTF-8 of a Java string into standard UTF-8: each surrogate pair
// becomes the four-byte sequence of its character. Reads the bytes GetStringUTFChars
// gave; writes the text that the names and reports of a run use, on every platform.
#include "entry/java_name.hpp"

#include <cstddef>

namespace z7 {

namespace {

// The surrogate whose three-byte sequence starts at p[0] (p holds at least three bytes),
// or 0 when it is none: ED, then A0..BF, then a continuation byte.
unsigned surrogate_at(const unsigned char* p) {
  if (p[0] != 0xED || (p[1] & 0xE0) != 0xA0 || (p[2] & 0xC0) != 0x80) return 0;
  return 0xD000u | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
}

}  // namespace

std::string standard_utf8(std::string_view modified) {
  std::string out;
  out.reserve(modified.size());
  const auto* p = reinterpret_cast<const unsigned char*>(modified.data());
  const std::size_t size = modified.size();
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 6) {
      const unsigned high = surrogate_at(p + i);
      const unsigned low = high >= 0xD800 && high <= 0xDBFF ? surrogate_at(p + i + 3) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        const unsigned long cp = 0x10000ul + ((high - 0xD800ul) << 10) + (low - 0xDC00ul);
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        i += 6;
        continue;
      }
    }
    out += static_cast<char>(p[i]);
    ++i;
  }
  return out;
}

}  // namespace z7
