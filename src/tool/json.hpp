// JSON strings, as every output of t7tool in JSON writes them (lint's findings, the
// TextMate grammar): text whose bytes are UTF-8 where they form UTF-8 and Windows-1252
// (the sources' and messages' encoding) elsewhere, written as UTF-8 with every quote,
// backslash and control byte escaped.
#pragma once

#include <string>
#include <string_view>

namespace z7::tool {

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

}  // namespace z7::tool
