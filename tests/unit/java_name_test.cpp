// Modified UTF-8 as GetStringUTFChars gives it, turned into standard UTF-8: surrogate
// pairs become four-byte sequences, every other byte is kept.
#include <gtest/gtest.h>

#include <string>

#include "entry/java_name.hpp"

namespace z7 {
namespace {

// Passes byte strings through standard_utf8 and compares each result with the expected bytes, one
// traced row at a time. In the U+1F600 row, ED A0 BD is D83D and ED B8 80 is DE00, so the code
// point is 10000 + (3D << 10) + 200 = 1F600 in hexadecimal, written as F0 9F 98 80.
struct Case {
  const char* name;
  std::string modified;
  std::string standard;
};

TEST(JavaName, SurrogatePairsBecomeFourBytesAndTheRestIsKept) {
  // Some literals are split before "b" because a \x escape takes in every hexadecimal digit that
  // follows: "\xBDb" would be one oversized escape, not the byte BD and a letter.
  const Case cases[] = {
      {"ASCII", "DEMO.ASM", "DEMO.ASM"},
      {"empty", "", ""},
      {"two-byte and three-byte characters", "\xC3\x81rea/\xE2\x82\xAC.ASM", "\xC3\x81rea/\xE2\x82\xAC.ASM"},
      {"U+1F600 in a folder name", "Pasta \xED\xA0\xBD\xED\xB8\x80/DEMO.ASM", "Pasta \xF0\x9F\x98\x80/DEMO.ASM"},
      {"U+10000, the first beyond U+FFFF", "\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"},
      {"U+10FFFF, the last", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"two pairs in a row", "\xED\xA0\xBD\xED\xB8\x80\xED\xA0\xBD\xED\xB8\x81", "\xF0\x9F\x98\x80\xF0\x9F\x98\x81"},
      {"a lone high surrogate",
       "a\xED\xA0\xBD"
       "b",
       "a\xED\xA0\xBD"
       "b"},
      {"a lone high surrogate at the end", "a\xED\xA0\xBD", "a\xED\xA0\xBD"},
      {"a lone low surrogate",
       "a\xED\xB8\x80"
       "b",
       "a\xED\xB8\x80"
       "b"},
      {"low before high", "\xED\xB8\x80\xED\xA0\xBD", "\xED\xB8\x80\xED\xA0\xBD"},
      {"two high surrogates, then a low one", "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      {"a high surrogate before a character that is not one", "\xED\xA0\xBD\xE2\x82\xAC", "\xED\xA0\xBD\xE2\x82\xAC"},
      {"U+0000 as C0 80 is kept", "DEMO\xC0\x80.ASM", "DEMO\xC0\x80.ASM"},
      {"U+D7FF is no surrogate", "\xED\x9F\xBF\xED\xB8\x80", "\xED\x9F\xBF\xED\xB8\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(standard_utf8(c.modified), c.standard);
  }
}

}  // namespace
}  // namespace z7
