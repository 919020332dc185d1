// Numeric literals and hexadecimal text: parse_constant over a table of literals (value,
// not a number, or an error report), the digit parsers, int_power, and the text makers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.hpp"
#include "diag/errors.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

// Starting the flag at 7 separates three outcomes: 7 means no digit parser ran to its end, 0 means
// one succeeded and cleared it, 1 means an error was reported.
constexpr int kUntouched = 7;  // an error flag value that no conversion would set

// The three line ends belong to the console form of the report. The status file form, checked in
// debug mode below, stops at the full stop.
const char kHexReport[] = "Numero nao esta na base hexadecimal.\r\n\r\n\r\n";
const char kBinaryReport[] = "Numero nao esta na base binaria.\r\n\r\n\r\n";

std::string console_report(const std::string& text, int line, const char* message) {
  return "ERRO:  " + text + "    LINHA " + std::to_string(line) + "\r\n" + message;
}

struct ConstantCase {
  const char* text;
  std::optional<std::int32_t> value;  // nullopt: not a number (or an invalid digit)
  int flag_after;                     // kUntouched, 0 or 1
  std::string console;                // the report, when there is one
};

// The last letter picks the base before the digits are looked at, so "#1AB" is binary with the bad
// digits "1A", although 1AB would read as hexadecimal. Decimal text stops at the first character
// that does not fit, so "#12X" is 12. Values wrap modulo 2^32: "#4294967297" gives 1, while
// "#4294967296" gives 0 and is refused, because its zero is not spelled with zeros.
TEST(ParseConstant, TableOfLiterals) {
  const int line = 9;
  const std::vector<ConstantCase> cases = {
      // Zeros, spelled with zeros only or with no digits at all.
      {"#0", 0, 0, ""},
      {"#00", 0, 0, ""},
      {"#000H", 0, 0, ""},
      {"#0H", 0, 0, ""},
      {"#0B", 0, 0, ""},
      {"#H", 0, 0, ""},
      {"#B", 0, 0, ""},
      {"#", 0, 0, ""},
      // Decimal.
      {"#12", 12, 0, ""},
      {"#-5", -5, 0, ""},
      {"#+7", 7, 0, ""},
      {"#12X", 12, 0, ""},
      {"#5;", 5, 0, ""},
      {"#1fh", 1, 0, ""},  // "h" is no base letter: decimal up to the "f"
      {"# 5", 5, 0, ""},
      {"#\t-3", -3, 0, ""},
      {"#2147483647", 2147483647, 0, ""},
      {"#2147483648", std::numeric_limits<std::int32_t>::min(), 0, ""},
      {"#4294967297", 1, 0, ""},
      {"12", 12, 0, ""},
      // The value -1 is a number like any other.
      {"#-1", -1, 0, ""},
      {"#FFFFFFFFH", -1, 0, ""},
      {"#4294967295", -1, 0, ""},
      {"#11111111111111111111111111111111B", -1, 0, ""},
      // Hexadecimal and binary.
      {"#1FH", 31, 0, ""},
      {"#7FFFH", 32767, 0, ""},
      {"#FFFFH", 65535, 0, ""},
      {"#123456789H", 0x23456789, 0, ""},
      {"#101B", 5, 0, ""},
      {"#1111B", 15, 0, ""},
      // Not a number: a zero that is not spelled with zeros. Nothing is reported.
      {"#ABC", std::nullopt, kUntouched, ""},
      {"#X", std::nullopt, kUntouched, ""},
      {"#+0", std::nullopt, kUntouched, ""},
      {"#-0", std::nullopt, kUntouched, ""},
      {"##5", std::nullopt, kUntouched, ""},
      {"#-", std::nullopt, kUntouched, ""},
      {"#4294967296", std::nullopt, kUntouched, ""},
      // The digit parser has already cleared the flag when the zero turns out to be no number.
      {"#100000000H", std::nullopt, 0, ""},
      {"LOOP", std::nullopt, kUntouched, ""},
      // Invalid digits of a hexadecimal or binary literal: reported with the digit text.
      {"#1GH", std::nullopt, 1, console_report("1G", line, kHexReport)},
      {"#12abH", std::nullopt, 1, console_report("12ab", line, kHexReport)},
      {"#-1H", std::nullopt, 1, console_report("-1", line, kHexReport)},
      {"#102B", std::nullopt, 1, console_report("102", line, kBinaryReport)},
      {"#1AB", std::nullopt, 1, console_report("1A", line, kBinaryReport)},
      {"#12B", std::nullopt, 1, console_report("12", line, kBinaryReport)},
      {"#-1B", std::nullopt, 1, console_report("-1", line, kBinaryReport)},
  };
  for (const ConstantCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new console and reporter for each row keep the flag and text of one literal from leaking
    // into the next.
    TextOut console;
    Reporter rep(console);
    rep.error_flag = kUntouched;
    std::optional<std::int32_t> value = parse_constant(c.text, rep, line);
    // The comparison is between optionals, so a refused literal must give nullopt; a plain 0 would
    // fail the row.
    EXPECT_EQ(value, c.value);
    // The flag tells apart rows whose value is the same: "#ABC" and "#100000000H" both give
    // nullopt, but the first leaves 7 and the second leaves 0.
    EXPECT_EQ(rep.error_flag, c.flag_after);
    EXPECT_EQ(console.captured(), c.console);
  }
}

// Debug mode writes debug.inf under a relative name, so this test needs the temporary directory
// fixture, unlike the table above.
class ParseConstantFiles : public z7test::TempDirTest {};

TEST_F(ParseConstantFiles, DebugModeReportsIntoTheStatusFile) {
  TextOut console;
  Reporter rep(console);
  // With the mode set, the report goes to debug.inf in place of the console, with its own opening
  // and spacing. The error flag is still raised, so callers can test it in either mode.
  rep.debug_mode = 1;
  EXPECT_EQ(parse_constant("#1GH", rep, 3), std::nullopt);
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_EQ(console.captured(), "");
  EXPECT_EQ(z7test::read_bytes("debug.inf"),
            std::optional<std::string>("<ERRO>  1G   LINHA 3\r\nNumero nao esta na base hexadecimal."));
}

// A digit parser: parse_hex or parse_binary.
using DigitParser = bool (*)(Reporter&, std::string_view, std::int32_t&, Place);

// `ok` decides which of the last two fields is checked. A row with `ok` false needs a message,
// because console_report appends it and a null pointer there is undefined behaviour.
struct DigitsCase {
  const char* name;
  DigitParser parse;
  const char* digits;
  bool ok;
  std::int32_t value;   // when ok
  const char* message;  // the report's message otherwise
};

// No digits at all is a valid 0, which is why "#H" and "#B" are zeros in the table of literals. A
// sign is an invalid digit here, so "#-1H" is an error while the decimal "#-1" is a number. Digits
// beyond 32 bits drop off the top: 123456789 keeps 23456789.
TEST(ParseDigits, TableOfDigitTexts) {
  const std::vector<DigitsCase> cases = {
      {"hex: none", parse_hex, "", true, 0, nullptr},
      {"hex: zero", parse_hex, "0", true, 0, nullptr},
      {"hex: a byte with a leading zero", parse_hex, "00FF", true, 255, nullptr},
      {"hex: four digits", parse_hex, "1A27", true, 0x1A27, nullptr},
      {"hex: the largest word", parse_hex, "FFFF", true, 65535, nullptr},
      {"hex: the largest int", parse_hex, "7FFFFFFF", true, 2147483647, nullptr},
      {"hex: 32 bits wrap to -1", parse_hex, "FFFFFFFF", true, -1, nullptr},
      {"hex: a ninth digit wraps away", parse_hex, "123456789", true, 0x23456789, nullptr},
      {"hex: lower case", parse_hex, "12ab", false, 0, kHexReport},
      {"hex: not a digit", parse_hex, "G", false, 0, kHexReport},
      {"hex: a blank", parse_hex, "12 3", false, 0, kHexReport},
      {"hex: a sign", parse_hex, "-1", false, 0, kHexReport},
      {"binary: none", parse_binary, "", true, 0, nullptr},
      {"binary: zero", parse_binary, "0", true, 0, nullptr},
      {"binary: five", parse_binary, "101", true, 5, nullptr},
      {"binary: fifteen", parse_binary, "1111", true, 15, nullptr},
      {"binary: bit 31", parse_binary, "10000000000000000000000000000000", true,
       std::numeric_limits<std::int32_t>::min(), nullptr},
      {"binary: bit 32 wraps away", parse_binary, "100000000000000000000000000000000", true, 0, nullptr},
      {"binary: a 2 among the digits", parse_binary, "102", false, 0, kBinaryReport},
      {"binary: a hexadecimal digit", parse_binary, "1A", false, 0, kBinaryReport},
      {"binary: 2", parse_binary, "2", false, 0, kBinaryReport},
  };
  for (const DigitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextOut console;
    Reporter rep(console);
    rep.error_flag = kUntouched;
    // No row expects 12345, so a parser that returns true without storing a result is caught.
    std::int32_t value = 12345;
    // The 4 is the line number that the expected report repeats as "LINHA 4".
    bool ok = c.parse(rep, c.digits, value, 4);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(rep.error_flag, 0);
      EXPECT_EQ(console.captured(), "");
    } else {
      EXPECT_EQ(rep.error_flag, 1);
      EXPECT_EQ(console.captured(), console_report(c.digits, 4, c.message));
    }
  }
}

// Results wrap to 32 bits: 2^31 lands on the sign bit and gives the minimum, and 16^8 is 2^32,
// which leaves 0. An exponent of 0 gives 1 even for base 0.
TEST(IntPower, Table) {
  struct Case {
    std::int32_t base, exponent, result;
  };
  const std::vector<Case> cases = {
      {16, 0, 1},
      {0, 0, 1},
      {16, 1, 16},
      {16, 3, 4096},
      {2, 10, 1024},
      {-2, 3, -8},
      {10, 9, 1000000000},
      {10, 10, 1410065408},  // 10^10 modulo 2^32
      {2, 31, std::numeric_limits<std::int32_t>::min()},
      {2, 32, 0},
      {16, 8, 0},
      {1, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "^" + std::to_string(c.exponent));
    EXPECT_EQ(int_power(c.base, c.exponent), c.result);
  }
}

// Non-negative values keep all their digits, while negative ones become their low 16 bits without
// padding: -32768 is 65536 - 32768 = 32768, "8000", and -65535 leaves just "1".
TEST(ToHex, Table) {
  struct Case {
    // 64 bits wide so that the row 0x123456789 fits and shows that a positive value is not cut to
    // 32 bits.
    std::int64_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {10, "A"},
      {255, "FF"},
      {4660, "1234"},
      {65535, "FFFF"},
      {65536, "10000"},
      {2147483647, "7FFFFFFF"},
      {0x123456789LL, "123456789"},
      {-1, "FFFF"},
      {-2, "FFFE"},
      {-32768, "8000"},
      {-65535, "1"},
      {-65536, "0"},
      // Below -65536: the 16-bit pattern, value modulo 65536.
      {-65537, "FFFF"},
      {-70000, "EE90"},
      {-131072, "0"},
      {-2147483647, "1"},
      {std::numeric_limits<std::int32_t>::min(), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(to_hex(c.value), c.text);
  }
}

TEST(PadHex, FillsOnTheLeftAndNeverCuts) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* padded;
  };
  const std::vector<Case> cases = {
      {"FF", 4, "00FF"}, {"", 4, "0000"},   {"ABCD", 4, "ABCD"}, {"12345", 4, "12345"}, {"A", 2, "0A"},
      {"7", 3, "007"},   {"FFE", 3, "FFE"}, {"FF", 0, "FF"},     {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + "/" + std::to_string(c.width));
    // pad_hex edits its argument in place, so each row works on its own string.
    std::string text = c.text;
    pad_hex(text, c.width);
    EXPECT_EQ(text, c.padded);
  }
}

// The width is a minimum, so a result can be longer than asked: 65536 at width 4 gives five
// digits, and -2 at width 3 gives "FFFE".
TEST(HexText, ToHexThenPad) {
  EXPECT_EQ(hex_text(255, 4), "00FF");
  EXPECT_EQ(hex_text(-1, 4), "FFFF");
  EXPECT_EQ(hex_text(65536, 4), "10000");
  EXPECT_EQ(hex_text(-2, 3), "FFFE");
  EXPECT_EQ(hex_text(0, 2), "00");
  EXPECT_EQ(hex_text(-70000, 4), "EE90");
}

// Base 16 writes the full 32-bit pattern of a negative number, where to_hex keeps 16 bits: -2 is
// "FFFFFFFE" here and "FFFE" there. The two are not interchangeable for negative values.
TEST(FormatNumber, Table) {
  struct Case {
    std::int32_t value;
    int base;
    const char* text;
  };
  const std::vector<Case> cases = {
      {-2, 10, "-2"},
      {0, 10, "0"},
      {100, 10, "100"},
      {std::numeric_limits<std::int32_t>::min(), 10, "-2147483648"},
      {std::numeric_limits<std::int32_t>::max(), 10, "2147483647"},
      {255, 16, "FF"},
      {0, 16, "0"},
      {-2, 16, "FFFFFFFE"},
      {-1, 16, "FFFFFFFF"},
      {-70000, 16, "FFFEEE90"},
      {std::numeric_limits<std::int32_t>::min(), 16, "80000000"},
      {65536, 16, "10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " base " + std::to_string(c.base));
    // Old content in the string shows that the result replaces it and is not appended.
    std::string text = "previous";
    format_number(c.value, text, c.base);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(format_number(c.value, c.base), c.text);
  }
}

// With a base other than 10 or 16 the caller finds the old string and no error value, so stale
// text can pass for a result.
TEST(FormatNumber, OtherBasesLeaveTheTextAlone) {
  for (int base : {0, 2, 8, 17}) {
    SCOPED_TRACE(base);
    std::string text = "previous";
    format_number(42, text, base);
    EXPECT_EQ(text, "previous");
  }
}

// Four digits are read without a sign, so "FFFE" is 65534 and does not undo to_hex(-2). A negative
// value needs all 32 bits, as in "FFFFFFFF". Empty text counts as valid and reads as 0, as in
// parse_hex; lower case is refused there too.
TEST(HexValue, ReadsValidTexts) {
  EXPECT_TRUE(is_hex_text(""));
  EXPECT_TRUE(is_hex_text("00FF"));
  EXPECT_FALSE(is_hex_text("00ff"));
  EXPECT_FALSE(is_hex_text("#12"));
  EXPECT_EQ(hex_value("00FF"), 255);
  EXPECT_EQ(hex_value("FFFE"), 65534);
  EXPECT_EQ(hex_value("FFFFFFFF"), -1);
  EXPECT_EQ(hex_value(""), 0);
}

}  // namespace
}  // namespace z7
