// Numeric literals ("#" decimal, hexadecimal with "H", binary with "B") and the
// hexadecimal text that carries every address, memory value and code word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/small_text.hpp"
#include "diag/errors.hpp"

namespace z7 {

// The value of a literal, or nothing when the text is not a number or holds an invalid
// hexadecimal or binary digit (errors 105 and 106 are reported at `at`, the literal's
// place). A success clears the reporter's error flag.
std::optional<std::int32_t> parse_constant(std::string_view text, Reporter& rep, Place at);

// Digit texts without "#" and without the base letter. On an invalid digit they report
// error 105 or 106 with the whole digit text and return false; values wrap modulo 2^32.
bool parse_hex(Reporter& rep, std::string_view digits, std::int32_t& value, Place at);
bool parse_binary(Reporter& rep, std::string_view digits, std::int32_t& value, Place at);

// Leading white space, one optional sign, then decimal digits up to the first other
// character; no digits give 0. Wraps modulo 2^32.
std::int32_t decimal_prefix(std::string_view text);

// base to the power exponent, wrapping modulo 2^32; exponent 0 gives 1. The digit
// parsers do not call it: they sum the same powers by Horner's rule.
std::int32_t int_power(std::int32_t base, std::int32_t exponent);

// Upper-case hexadecimal without leading zeros; a negative value is written as its
// 16-bit pattern (value modulo 65536). Values above 65535 keep all their digits. The
// passes write these digits through hex_text, which pads them in the same buffer.
std::string to_hex(std::int64_t value);

// Left-fills with "0" up to `width` characters; never cuts.
void pad_hex(std::string& text, std::size_t width);

// to_hex followed by pad_hex, without the intermediate text.
std::string hex_text(std::int64_t value, std::size_t width);

// "%d" for base 10, the 32-bit pattern as "%X" for base 16; other bases leave text alone.
void format_number(std::int32_t value, std::string& text, int base);
void format_number(std::int32_t value, SmallText& text, int base);
std::string format_number(std::int32_t value, int base);

// The value of a hexadecimal digit "0".."9" or "A".."F", -1 for any other character.
int hex_digit_value(char c);

// True when every character is "0".."9" or "A".."F" (the empty text included).
bool is_hex_text(std::string_view text);

// The value of a hexadecimal text known to be valid (addresses, values), modulo 2^32.
std::int32_t hex_value(std::string_view text);

}  // namespace z7
