// Formatting of findings, and text files written with the tool's line ends.
#include "tool/findings.hpp"

namespace z7::tool {

std::string format_finding(const std::string& file, const Finding& finding) {
  const char* kind = finding.severity == Severity::Error ? "erro" : "aviso";
  return file + ":" + std::to_string(finding.line) + ": " + kind + ": " + finding.text;
}

std::string counted(std::int64_t n, std::string_view one, std::string_view many, std::string_view none) {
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
  TextOut out(kToolLineEnd);
  out << text;
  return write_file(name, out.captured());
}

}  // namespace z7::tool
