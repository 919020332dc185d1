// Literal parsing and hexadecimal text. Arithmetic is done on unsigned 32-bit integers so
// that it wraps as the literal syntax demands instead of overflowing.
#include "core/numbers.hpp"

#include "diag/errors.hpp"

namespace z7 {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Horner's rule gives the same sum of digit times power as a per-digit int_power, in
// linear time; the weights of digits beyond 32 bits wrap to zero either way.
bool parse_digits(Reporter& rep, std::string_view digits, std::int32_t& value, std::int32_t line,
                  std::uint32_t base, ErrorCode code) {
  value = 0;
  std::uint32_t acc = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0 || static_cast<std::uint32_t>(d) >= base) {
      rep.report(code, line, digits);
      return false;
    }
    acc = acc * base + static_cast<std::uint32_t>(d);
  }
  value = static_cast<std::int32_t>(acc);
  rep.error_flag = 0;
  return true;
}

}  // namespace

bool parse_hex(Reporter& rep, std::string_view digits, std::int32_t& value, std::int32_t line) {
  return parse_digits(rep, digits, value, line, 16, ERR_NOT_HEX);
}

bool parse_binary(Reporter& rep, std::string_view digits, std::int32_t& value, std::int32_t line) {
  return parse_digits(rep, digits, value, line, 2, ERR_NOT_BINARY);
}

std::optional<std::int32_t> parse_constant(std::string_view text, Reporter& rep, std::int32_t line) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  std::int32_t value = 0;
  if (!text.empty() && text.back() == 'H') {
    text.remove_suffix(1);
    if (!parse_hex(rep, text, value, line)) return std::nullopt;
  } else if (!text.empty() && text.back() == 'B') {
    text.remove_suffix(1);
    if (!parse_binary(rep, text, value, line)) return std::nullopt;
  } else {
    value = decimal_prefix(text);
  }
  // A zero must be spelled with zeros only: "#X" and "#+0" are not numbers.
  if (value == 0 && text.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  rep.error_flag = 0;
  return value;
}

std::int32_t decimal_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_white(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t acc = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    acc = acc * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - acc : acc);
}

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

std::string to_hex(std::int64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value < 0) value = ((value % 65536) + 65536) % 65536;
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

void pad_hex(std::string& text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
}

std::string hex_text(std::int64_t value, std::size_t width) {
  std::string text = to_hex(value);
  pad_hex(text, width);
  return text;
}

void format_number(std::int32_t value, std::string& text, int base) {
  if (base == 10) {
    text = std::to_string(value);
  } else if (base == 16) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uint32_t v = static_cast<std::uint32_t>(value);
    std::string out;
    do {
      out.insert(out.begin(), kDigits[v % 16]);
      v /= 16;
    } while (v != 0);
    text = std::move(out);
  }
}

std::string format_number(std::int32_t value, int base) {
  std::string text;
  format_number(value, text, base);
  return text;
}

bool is_hex_text(std::string_view text) {
  for (char c : text) {
    if (hex_digit(c) < 0) return false;
  }
  return true;
}

std::int32_t hex_value(std::string_view text) {
  std::uint32_t acc = 0;
  for (char c : text) acc = acc * 16u + static_cast<std::uint32_t>(hex_digit(c) < 0 ? 0 : hex_digit(c));
  return static_cast<std::int32_t>(acc);
}

}  // namespace z7
