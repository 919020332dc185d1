// Formatting of findings, whole-file reads and writes for the tool's subcommands; text
// files are written with the tool's line ends.
#include "tool/findings.hpp"

#include <cstdio>
#include <utility>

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

std::optional<std::string> read_file(const std::string& name) {
  FilePtr file = open_binary(name, "r");
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) != 0;) bytes.append(buffer, n);
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return bytes;
}

bool write_file(const std::string& name, std::string_view bytes) {
  // Written as a new file that replaces the old one only when it is complete.
  FilePtr file = open_output(name);
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return close_file(file, written) && written;
}

bool write_text_file(const std::string& name, std::string_view text) {
  TextOut out(kToolLineEnd);
  out << text;
  return write_file(name, out.captured());
}

}  // namespace z7::tool
