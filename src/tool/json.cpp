// JSON text written: strings from bytes that are UTF-8 or Windows-1252: a valid UTF-8 sequence
// is kept, any other byte above 0x7F is read as Windows-1252 and written as UTF-8
// (mixed_to_utf8); quotes, backslashes and every control character (below U+0020, U+007F,
// and U+0080 to U+009F, which five bytes of Windows-1252 keep) are escaped, so that the
// string holds no control byte at all and can stand inside a comment line of another
// language; and whole values, by the writer that puts the commas in.
#include "tool/json.hpp"

#include <cstdint>

#include "tool/charset.hpp"

namespace z7::tool {

std::string json_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string text = mixed_to_utf8(s);
  std::string out = "\"";
  const auto escaped = [&out](std::uint32_t cp) {
    out += "\\u00";
    out += kHex[cp >> 4];
    out += kHex[cp & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += text[i];
    } else if (c < 0x20 || c == 0x7F) {
      escaped(c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // C2 80 to C2 9F: U+0080 to U+009F (the text is valid UTF-8, so C2 leads).
      escaped(static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out + "\"";
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
  }
}

JsonWriter& JsonWriter::open(char c) {
  before_value();
  out_ += c;
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char c) {
  out_ += c;
  if (!has_items_.empty()) has_items_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  out_ += json_string(name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  out_ += json_string(text);
  return *this;
}

JsonWriter& JsonWriter::integer(std::int64_t n) {
  before_value();
  out_ += std::to_string(n);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

}  // namespace z7::tool
