// The name of a severity, check's one-line form of a finding, and text files written with
// the tool's line ends.
#include "tool/findings.hpp"

namespace z7::tool {

std::string_view severity_name(Severity severity) { return severity == Severity::Error ? "erro" : "aviso"; }

// Column stays 0, which marks the whole line, and code, file, notes and help stay empty.
Finding line_finding(std::int32_t line, Severity severity, std::string message) {
  Finding f;
  f.severity = severity;
  f.line = line;
  f.message = std::move(message);
  return f;
}

std::string format_finding(const std::string& file, const Finding& finding) {
  // The temporary string from to_string lives until the full expression ends, so the view of it is
  // still valid while joined copies the parts.
  return joined(
      {file, ":", std::to_string(finding.line), ": ", severity_name(finding.severity), ": ", finding.message});
}

std::string counted(std::int64_t n, std::string_view one, std::string_view many, std::string_view none) {
  // Without a `none` text, zero falls through to the plural: "0 many".
  if (n == 0 && !none.empty()) return std::string(none);
  return joined({std::to_string(n), " ", n == 1 ? one : many});
}

bool has_error(const std::vector<Finding>& findings) {
  for (const Finding& f : findings) {
    if (f.severity == Severity::Error) return true;
  }
  return false;
}

bool write_text_file(const std::string& name, std::string_view text) {
  // The line ends are converted in memory; write_file then gets the finished bytes.
  TextOut out(kToolLineEnd);
  out << text;
  return write_file(name, out.captured());
}

}  // namespace z7::tool
