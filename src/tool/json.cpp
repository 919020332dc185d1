// Writes a JSON string from bytes that are UTF-8 or Windows-1252: a valid UTF-8 sequence
// is kept, any other byte above 0x7F is read as Windows-1252 and written as UTF-8
// (mixed_to_utf8); quotes, backslashes and the control bytes below 0x20 are escaped.
#include "tool/json.hpp"

#include "tool/charset.hpp"

namespace z7::tool {

std::string json_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : mixed_to_utf8(s)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace z7::tool
