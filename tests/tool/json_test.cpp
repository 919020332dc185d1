// The one writer of JSON strings: quotes, backslashes and control characters (C0, DEL and
// C1) escaped, UTF-8 kept, every other byte above 0x7F read as Windows-1252.
#include "tool/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JsonString, EscapesAndDecodesWindows1252) {
  struct Case {
    std::string text;
    std::string json;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"LDL R1, #0FH", "\"LDL R1, #0FH\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\\x2E(?:[0-9])", "\"\\\\x2E(?:[0-9])\""},
      {std::string("\n\r\t\x01\x1F\0", 6), "\"\\u000a\\u000d\\u0009\\u0001\\u001f\\u0000\""},
      {"\x7F", "\"\\u007f\""},                                  // DEL is a control byte too
      {"\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80\""},  // UTF-8 kept
      {"\xE3\xE7", "\"\xC3\xA3\xC3\xA7\""},                    // Windows-1252 a-tilde, c-cedilla
      {"\x80\x81\x9F", "\"\xE2\x82\xAC\\u0081\xC5\xB8\""},    // euro, undefined 81 (U+0081), Y-diaeresis
      {"\xC2\x85\xC2\xA0", "\"\\u0085\xC2\xA0\""},                // U+0085 in UTF-8, a control; U+00A0 is not
      {"\xC2\x80\xC2\x9F", "\"\\u0080\\u009f\""},              // the first and the last C1 control
      {"\xC0\x80", "\"\xC3\x80\xE2\x82\xAC\""},                // an overlong NUL is two 1252 bytes
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xE2\x82\xAC\""},    // a surrogate is not UTF-8
      {"\xE2\x82", "\"\xC3\xA2\xE2\x80\x9A\""},                // a cut sequence
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(z7::tool::json_string(c.text), c.json);
  }
}

}  // namespace
