// What every subcommand reports: one finding per line, "FILE:LINE: erro|aviso: text",
// and the reading of whole input files as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z7::tool {

enum class Severity { Error, Warning };

struct Finding {
  std::int32_t line = 0;
  Severity severity = Severity::Error;
  std::string text;
};

// "FILE:LINE: erro: text" (or "aviso"), without a line end.
std::string format_finding(const std::string& file, const Finding& finding);

// True when at least one finding is an error.
bool has_error(const std::vector<Finding>& findings);

// The whole content of a file as bytes; nothing when it cannot be opened (a directory
// does not open).
std::optional<std::string> read_file(const std::string& name);

}  // namespace z7::tool
