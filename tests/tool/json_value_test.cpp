// The reader of JSON text: what it accepts and rejects (RFC 8259), the values it gives,
// strings turned into UTF-8, the limits of depth and size, and the text written back.
#include "tool/json_value.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using z7::tool::JsonDocument;
using z7::tool::JsonKind;
using z7::tool::JsonValue;

TEST(JsonValue, ReadsEachKindAndWritesItBack) {
  struct Case {
    std::string text;
    std::string written;  // the compact form
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"null", "null"},
      {" true ", "true"},
      {"false", "false"},
      {"0", "0"},
      {"-12", "-12"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"\"a\\\"b\\\\c\\/\\n\"", "\"a\\\"b\\\\c/\\u000a\""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1, [2, []], {\"a\": [3]}]", "[1,[2,[]],{\"a\":[3]}]"},
      {"{\"jsonrpc\": \"2.0\", \"id\": 1, \"params\": {\"x\": null}}",
       "{\"jsonrpc\":\"2.0\",\"id\":1,\"params\":{\"x\":null}}"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<JsonDocument> doc = JsonDocument::parse(c.text);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->root().text(), c.written);
  }
}

TEST(JsonValue, RejectsWhatIsNotOneValue) {
  // clang-format off
  const std::vector<std::string> texts = {
      "", " ", "nul", "tru", "01", "-", "1.", ".5", "1e", "+1", "[1,]", "[1 2]", "{\"a\" 1}",
      "{\"a\":1,}", "{1:2}", "[", "{", "]", "\"open", "\"\\x\"", "\"\\u12G4\"", "\"tab\there\"",
      "1 2", "{} x", "[\"a\"]]", "NaN",
  };
  // clang-format on
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::string problem;
    EXPECT_FALSE(JsonDocument::parse(t, &problem).has_value());
    EXPECT_FALSE(problem.empty());
  }
}

TEST(JsonValue, GivesMembersElementsAndNumbers) {
  std::optional<JsonDocument> doc = JsonDocument::parse(
      R"({"id": 7, "id": 8, "pi": 3.25, "big": 1e3, "huge": 18446744073709551616, "list": ["a", true, null]})");
  ASSERT_TRUE(doc.has_value());
  const JsonValue root = doc->root();
  EXPECT_EQ(root["id"].integer(), 7);  // the first of a repeated key
  EXPECT_EQ(root["pi"].integer(), std::nullopt);
  EXPECT_DOUBLE_EQ(*root["pi"].number(), 3.25);
  EXPECT_DOUBLE_EQ(*root["big"].number(), 1000.0);
  EXPECT_EQ(root["huge"].integer(), std::nullopt);
  EXPECT_TRUE(root["nothing"].missing());
  EXPECT_TRUE(root["nothing"]["deeper"].missing());
  EXPECT_EQ(root["list"].size(), 3u);
  std::vector<JsonKind> kinds;
  for (JsonValue v = root["list"].first(); !v.missing(); v = v.next()) kinds.push_back(v.kind());
  EXPECT_EQ(kinds, (std::vector<JsonKind>{JsonKind::String, JsonKind::True, JsonKind::Null}));
  EXPECT_EQ(root["list"].first().string(), "a");
  EXPECT_EQ(root["list"].string(), std::nullopt);
}

TEST(JsonValue, StringsComeOutAsUtf8) {
  struct Case {
    std::string text;
    std::string value;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"\"\\u00e7\\u00E3o\"", "\xC3\xA7\xC3\xA3o"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},          // a surrogate pair: one character
      {"\"\\ud83d.\"", "\xEF\xBF\xBD."},                   // a lone high surrogate
      {"\"\\ude00\"", "\xEF\xBF\xBD"},                     // a lone low one
      {"\"\xC3\xA7\xF0\x9F\x98\x80\"", "\xC3\xA7\xF0\x9F\x98\x80"},  // raw UTF-8 kept
      {"\"\xE7\xFF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // bytes that are no UTF-8
      {"\"\\u0000\"", std::string("\0", 1)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<JsonDocument> doc = JsonDocument::parse(c.text);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->root().string(), c.value);
  }
}

TEST(JsonValue, DeepAndLargeTextsStopAtTheLimits) {
  const std::string deep_ok = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(JsonDocument::parse(deep_ok).has_value());
  // Far deeper than any stack of calls would take: refused at once, nothing recursed.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  std::string problem;
  EXPECT_FALSE(JsonDocument::parse(deep, &problem).has_value());
  EXPECT_NE(problem.find("aninhamento"), std::string::npos) << problem;
  // A deep text within a larger limit is read and written back without recursion.
  z7::tool::JsonLimits wide;
  wide.depth = 100'000;
  const std::string nested = std::string(100'000, '[') + std::string(100'000, ']');
  std::optional<JsonDocument> doc = JsonDocument::parse(nested, nullptr, wide);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->root().text(), nested);
  z7::tool::JsonLimits few;
  few.values = 3;
  EXPECT_TRUE(JsonDocument::parse("[1,2]", nullptr, few).has_value());
  EXPECT_FALSE(JsonDocument::parse("[1,2,3]", nullptr, few).has_value());
}

}  // namespace
