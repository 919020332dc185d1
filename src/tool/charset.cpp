// UTF-8 and Windows-1252: the validity of a UTF-8 sequence, the Windows-1252 table, and
// the text and columns that t7tool prints from bytes of either. Reads bytes; writes UTF-8.
#include "tool/charset.hpp"

#include <cstdint>

namespace z7::tool {

namespace {

// The caller has already picked the two digits: prefix "\\x" with '1' and 'B' gives the four
// printed characters \x1B.
std::string joined_hex(std::string_view prefix, char high, char low) {
  std::string text(prefix);
  text += high;
  text += low;
  return text;
}

}  // namespace

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch: 0xE0 | 2 is E2, 0x80 | 0x02 is 82 and 0x80 | 0x2C is AC, so the
    // bytes are E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// The characters of Windows-1252 from 0x80 to 0x9F; the five it leaves undefined keep
// their code.
constexpr std::uint16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// `i` must lie inside `s`, because the lead byte is read before any length test.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  // The lead byte alone gives the length. C0 and C1 could only start overlong forms and F5 upwards
  // lies beyond U+10FFFF, so they get 0, as ASCII and continuation bytes do.
  std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  // A sequence cut off by the end of the text is refused here, which also keeps the reads below in
  // range.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  }
  // The second byte settles these four cases: E0 9F BF would spell U+07FF, which fits in two
  // bytes, and ED A0 80 would spell U+D800.
  if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
  if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
  if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
  if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // beyond U+10FFFF
  return n;
}

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) return false;
    // The loop's own ++i steps over the last byte of the sequence.
    i += n - 1;
  }
  return true;
}

void append_windows1252(std::string& out, unsigned char c) {
  // Outside 0x80 to 0x9F the byte is its own code point: E9 becomes U+00E9, written C3 A9.
  append_utf8(out, c < 0x80 ? c : c < 0xA0 ? kWindows1252High[c - 0x80] : c);
}

int windows1252_byte(std::uint32_t cp) {
  // Code points 0x80 to 0x9F must go through the table: U+0081 is found there and gives 0x81, but
  // U+0080 is not and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == cp) return 0x80 + i;
  }
  return -1;
}

std::string windows1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_windows1252(out, static_cast<unsigned char>(c));
  return out;
}

std::string mixed_to_utf8(std::string_view text) {
  // Most texts are plain ASCII.
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (std::size_t n = utf8_sequence(text, i); n != 0) {
      out.append(text.substr(i, n));
      i += n - 1;
    } else {
      // Only one byte is consumed, so the next one may still start a sequence: in E9 C3 A9 the E9
      // is converted alone and C3 A9 is kept.
      append_windows1252(out, c);
    }
  }
  return out;
}

namespace {

// A line in UTF-8, read whole as UTF-8 or whole as Windows-1252 (`utf8` is the line's own).
std::string line_in_utf8(std::string_view line, bool utf8) {
  if (utf8) return std::string(line);
  std::string out;
  out.reserve(line.size() + line.size() / 2);
  for (char c : line) append_windows1252(out, static_cast<unsigned char>(c));
  return out;
}

// The parameter is unsigned so that bytes from 0x80 up do not compare as negative and pass for
// controls.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

}  // namespace

std::string line_to_utf8(std::string_view line) { return line_in_utf8(line, is_utf8(line)); }

std::string escaped_controls(std::string_view text, bool utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // In UTF-8 the C1 controls are C2 followed by 80 to 9F. In other text C2 is an ordinary byte, so
  // `utf8` switches the test off.
  auto c1 = [&](std::size_t i) {
    return utf8 && static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
  };
  std::size_t i = 0;
  while (i < text.size() && !is_control(static_cast<unsigned char>(text[i])) && !c1(i)) ++i;
  if (i == text.size()) return std::string(text);  // nearly every text
  std::string out(text.substr(0, i));
  for (; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_control(c)) {
      out += joined_hex("\\x", kHex[c >> 4], kHex[c & 0xF]);
    } else if (c1(i)) {
      const auto n = static_cast<unsigned char>(text[++i]);
      out += joined_hex("\\u00", kHex[n >> 4], kHex[n & 0xF]);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::size_t characters_before(std::string_view line, std::size_t bytes) {
  if (bytes > line.size()) bytes = line.size();
  // The whole line is judged, not just its first `bytes` bytes, so every column of a line counts
  // in the same unit.
  if (!is_utf8(line)) return bytes;
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    // A continuation byte belongs to the character before it.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::size_t bytes_before(std::string_view line, std::size_t characters) {
  if (!is_utf8(line)) return characters < line.size() ? characters : line.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    // Testing at a lead byte means the previous character's continuation bytes are already passed:
    // for 61 C3 A9 62 and two characters the result is 3.
    if (count == characters) return i;
    ++count;
  }
  return line.size();
}

std::string printed_text(std::string_view text) {
  return kToolTextIsUtf8 ? escaped_controls(mixed_to_utf8(text), true) : escaped_controls(text, false);
}

std::string printed_line(std::string_view line) {
  return kToolTextIsUtf8 ? escaped_controls(line_to_utf8(line), true) : escaped_controls(line, false);
}

std::string printed_padding(std::string_view line, std::size_t characters) {
  // The encoding is decided on the whole line and passed on, since a prefix could read
  // differently: in C3 A9 FF the first two bytes alone are valid UTF-8, yet the line prints them
  // as two characters.
  const bool utf8 = is_utf8(line);
  // The bytes of the first `characters` characters, as characters_before counts them.
  std::size_t bytes = 0;
  for (std::size_t counted = 0; bytes < line.size(); ++bytes) {
    if (utf8 && (static_cast<unsigned char>(line[bytes]) & 0xC0) == 0x80) continue;
    // The break leaves `bytes` at the start of the first character not wanted. If the line holds
    // fewer, `bytes` ends at its size.
    if (counted++ == characters) break;
  }
  // The padding is measured on the printed form, so an escape takes as many blanks as it has
  // characters.
  const std::string shown = kToolTextIsUtf8 ? escaped_controls(line_in_utf8(line.substr(0, bytes), utf8), true)
                                            : escaped_controls(line.substr(0, bytes), false);
  std::string out;
  for (char c : shown) {
    // Continuation bytes add no column, so each UTF-8 character yields one blank.
    if (kToolTextIsUtf8 && (static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    out += c == '\t' ? '\t' : ' ';
  }
  return out;
}

}  // namespace z7::tool
