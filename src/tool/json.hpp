// JSON strings, as every output of t7tool in JSON writes them (lint's findings, the
// TextMate grammar): text whose bytes are UTF-8 where they form UTF-8 and Windows-1252
// (the sources' and messages' encoding) elsewhere, written as UTF-8 with every quote,
// backslash and control byte escaped; and the writer of whole values built from them
// (the language server's messages).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace z7::tool {

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

// Compact JSON text built value by value: the commas between members and elements are put
// in by the writer. A member is key() and then its value.
class JsonWriter {
 public:
  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& integer(std::int64_t n);
  JsonWriter& boolean(bool b);
  JsonWriter& null();
  // A value already written as JSON text.
  JsonWriter& raw(std::string_view json);
  // key(name) and the value, for the common members.
  JsonWriter& member(std::string_view name, std::string_view text) { return key(name).string(text); }
  JsonWriter& member(std::string_view name, const char* text) { return key(name).string(text); }
  JsonWriter& member(std::string_view name, std::int64_t n) { return key(name).integer(n); }
  JsonWriter& member(std::string_view name, int n) { return key(name).integer(n); }
  JsonWriter& member(std::string_view name, bool b) { return key(name).boolean(b); }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  JsonWriter& open(char c);
  JsonWriter& close(char c);
  void before_value();

  std::string out_;
  std::vector<bool> has_items_;  // per open container: whether it holds a value yet
  bool after_key_ = false;
};

}  // namespace z7::tool
