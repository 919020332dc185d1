// Formatting of findings, and text files written with the tool's line ends.
#include "tool/findings.hpp"

namespace z7::tool {

std::string format_finding(const std::string& file, const Finding& finding) {
  const char* kind = finding.severity == Severity::Error ? "erro" : "aviso";
  return file + ":" + std::to_string(finding.line) + ": " + kind + ": " + finding.text;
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
