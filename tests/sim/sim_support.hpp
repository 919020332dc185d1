// Helpers of the simulator's tests: t7tool run in process on files of the working
// directory, the values of its JSON object, and small programs for the bundled set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "core/numbers.hpp"
#include "temp_dir.hpp"
#include "tool_test.hpp"

namespace simtest {

// "t7tool run ARGS" in process.
inline z7::tool::ToolRun run(std::vector<std::string> args) {
  args.insert(args.begin(), "run");
  return z7::tool::run_tool(args);
}

// The text of the value of `key` in a JSON object as t7tool writes it (one line, keys
// unique at the level they are looked for): a string with its quotes, an array or object
// with its brackets, or a number. Empty when the key is missing.
inline std::string json_value(const std::string& json, const std::string& key) {
  const std::string pattern = "\"" + key + "\": ";
  const std::size_t at = json.find(pattern);
  if (at == std::string::npos) return "";
  std::size_t i = at + pattern.size();
  const std::size_t start = i;
  int depth = 0;
  bool in_string = false;
  for (; i < json.size(); ++i) {
    const char c = json[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
        if (depth == 0) return json.substr(start, i + 1 - start);
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) break;
      if (--depth == 0) return json.substr(start, i + 1 - start);
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  return json.substr(start, i - start);
}

// The sixteen registers of the JSON object.
inline std::vector<std::string> json_registers(const std::string& json) {
  std::vector<std::string> words;
  const std::string array = json_value(json, "registradores");
  for (std::size_t i = 0; (i = array.find('"', i)) != std::string::npos; i += 6)
    words.push_back(array.substr(i + 1, 4));
  return words;
}

// "ZNCV" as four digits ("0110") from the JSON object's flags.
inline std::string json_flags(const std::string& json) {
  const std::string f = json_value(json, "flags");
  std::string digits;
  for (const char* name : {"\"Z\": ", "\"N\": ", "\"C\": ", "\"V\": "}) {
    const std::size_t at = f.find(name);
    digits += at == std::string::npos ? '?' : f[at + 5];
  }
  return digits;
}

// A constant of the source language for a byte: "#0ABH".
inline std::string byte_constant(unsigned b) { return "#0" + z7::hex_text(b & 0xFF, 2) + "H"; }

// Source lines that give register r the word w (LDL and LDH).
inline std::string set_register(int r, std::uint16_t w) {
  const std::string reg = "R" + std::to_string(r);
  return "        LDL " + reg + ", " + byte_constant(w) + "\n        LDH " + reg + ", " + byte_constant(w >> 8u) + "\n";
}

// A program: the registers set, the lines under test, HLT, then the data lines.
inline std::string program(const std::vector<std::pair<int, std::uint16_t>>& registers, const std::string& body,
                           const std::string& data = "") {
  std::string text = "        .CODE\n";
  for (const auto& [r, w] : registers) text += set_register(r, w);
  text += body;
  text += "        HLT\n        .ENDCODE\n";
  if (!data.empty()) text += "        .DATA\n" + data + "        .ENDDATA\n";
  return text;
}

}  // namespace simtest
