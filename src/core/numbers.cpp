// Literal parsing and hexadecimal text. Arithmetic is done on unsigned 32-bit integers so
// that it wraps as the literal syntax demands instead of overflowing.
#include "core/numbers.hpp"

#include <array>

#include "diag/errors.hpp"

namespace z7 {

namespace {

// The value of each hexadecimal digit character ("0".."9", "A".."F"), 16 for the others.
constexpr std::array<unsigned char, 256> kDigitValue = [] {
  std::array<unsigned char, 256> t{};
  t.fill(16);
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
  return t;
}();

// " ", "\t", "\n", "\v", "\f" and "\r".
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// decimal_prefix, in a form that parse_constant takes in.
inline std::int32_t read_decimal(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && is_white(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint32_t acc = 0;
  for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p) {
    acc = acc * 10u + static_cast<std::uint32_t>(*p - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - acc : acc);
}

// Horner's rule gives the same sum of digit times power as a per-digit int_power, in
// linear time; the weights of digits beyond 32 bits wrap to zero either way. The base is
// a template argument so that each base gets its own loop, with a shift for the product.
template <std::uint32_t kBase, ErrorCode kCode>
bool parse_digits(Reporter& rep, std::string_view digits, std::int32_t& value, Place at) {
  value = 0;
  std::uint32_t acc = 0;
  for (char c : digits) {
    std::uint32_t d = kDigitValue[static_cast<unsigned char>(c)];
    if (d >= kBase) {
      rep.report(kCode, at, digits);
      return false;
    }
    acc = acc * kBase + d;
  }
  value = static_cast<std::int32_t>(acc);
  rep.error_flag = 0;
  return true;
}

}  // namespace

bool parse_hex(Reporter& rep, std::string_view digits, std::int32_t& value, Place at) {
  return parse_digits<16, ERR_NOT_HEX>(rep, digits, value, at);
}

bool parse_binary(Reporter& rep, std::string_view digits, std::int32_t& value, Place at) {
  return parse_digits<2, ERR_NOT_BINARY>(rep, digits, value, at);
}

std::optional<std::int32_t> parse_constant(std::string_view text, Reporter& rep, Place at) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::int32_t value = 0;
  if (!text.empty() && text.back() == 'H') {
    text.remove_suffix(1);
    if (!parse_hex(rep, text, value, at)) return std::nullopt;
  } else if (!text.empty() && text.back() == 'B') {
    text.remove_suffix(1);
    if (!parse_binary(rep, text, value, at)) return std::nullopt;
  } else {
    value = read_decimal(text);
  }
  // A zero must be spelled with zeros only: "#X" and "#+0" are not numbers.
  if (value == 0 && text.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  rep.error_flag = 0;
  return value;
}

std::int32_t decimal_prefix(std::string_view text) { return read_decimal(text); }

std::int32_t int_power(std::int32_t base, std::int32_t exponent) {
  std::uint32_t result = 1;
  std::uint32_t factor = static_cast<std::uint32_t>(base);
  // Square-and-multiply: the product modulo 2^32 is the same as repeated multiplication.
  for (std::uint32_t e = exponent > 0 ? static_cast<std::uint32_t>(exponent) : 0u; e != 0; e >>= 1) {
    if (e & 1u) result *= factor;
    factor *= factor;
  }
  return static_cast<std::int32_t>(result);
}

namespace {

// Writes the hexadecimal digits of v, without leading zeros, backwards from `end`;
// returns where they begin. Sixteen characters before `end` are enough for any v.
char* hex_digits(std::uint64_t v, char* end) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  do {
    *--end = kDigits[v % 16];
    v /= 16;
  } while (v != 0);
  return end;
}

std::uint64_t hex_pattern(std::int64_t value) {
  if (value < 0) value = ((value % 65536) + 65536) % 65536;
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::string to_hex(std::int64_t value) {
  char buffer[16];
  char* end = buffer + sizeof buffer;
  char* begin = hex_digits(hex_pattern(value), end);
  return std::string(begin, end);
}

void pad_hex(std::string& text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
}

std::string hex_text(std::int64_t value, std::size_t width) {
  char buffer[16];
  char* end = buffer + sizeof buffer;
  char* begin = hex_digits(hex_pattern(value), end);
  while (begin > buffer && static_cast<std::size_t>(end - begin) < width) *--begin = '0';
  std::size_t digits = static_cast<std::size_t>(end - begin);
  std::string text(digits < width ? width - digits : 0, '0');
  text.append(begin, digits);
  return text;
}

namespace {

// The text of format_number, written backwards from `end`; returns where it begins (the
// text is `end` itself for a base other than 10 and 16).
char* number_digits(std::int32_t value, int base, char* end) {
  if (base == 10) {
    // "%d": the digits of the magnitude, then the sign.
    std::uint32_t v = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* begin = end;
    do {
      *--begin = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (value < 0) *--begin = '-';
    return begin;
  }
  if (base == 16) return hex_digits(static_cast<std::uint32_t>(value), end);
  return end;
}

}  // namespace

void format_number(std::int32_t value, std::string& text, int base) {
  if (base != 10 && base != 16) return;
  char buffer[16];
  char* end = buffer + sizeof buffer;
  text.assign(number_digits(value, base, end), end);
}

void format_number(std::int32_t value, SmallText& text, int base) {
  if (base != 10 && base != 16) return;
  char buffer[16];
  char* end = buffer + sizeof buffer;
  char* begin = number_digits(value, base, end);
  text = std::string_view(begin, static_cast<std::size_t>(end - begin));
}

std::string format_number(std::int32_t value, int base) {
  char buffer[16];
  char* end = buffer + sizeof buffer;
  return std::string(number_digits(value, base, end), end);
}

int hex_digit_value(char c) {
  unsigned d = kDigitValue[static_cast<unsigned char>(c)];
  return d < 16 ? static_cast<int>(d) : -1;
}

bool is_hex_text(std::string_view text) {
  for (char c : text) {
    if (hex_digit_value(c) < 0) return false;
  }
  return true;
}

std::int32_t hex_value(std::string_view text) {
  std::uint32_t acc = 0;
  for (char c : text) acc = acc * 16u + static_cast<std::uint32_t>(hex_digit_value(c) < 0 ? 0 : hex_digit_value(c));
  return static_cast<std::int32_t>(acc);
}

}  // namespace z7
