// The two written forms of lint's findings: the text form (each finding, its notes, the
// source line with a ^ under the column, and the count of erros and avisos) and the JSON
// form (one object a line). Reads the findings; writes text with "\n" line ends.
#include "tool/lint.hpp"

#include <string>
#include <vector>

#include "tool/json.hpp"

namespace z7::tool {

std::string json_finding(const LintFinding& f) {
  std::string out = "{\"file\": " + json_string(f.file) + ", \"line\": " + std::to_string(f.line) +
                    ", \"column\": " + std::to_string(f.column) + ", \"severity\": \"" + (f.error ? "erro" : "aviso") +
                    "\", \"code\": ";
  const bool numeric = !f.code.empty() && f.code.find_first_not_of("0123456789") == std::string::npos;
  out += !f.error ? "null" : numeric ? f.code : json_string(f.code);
  out += ", \"id\": " + (f.error ? std::string("null") : json_string(f.id));
  out += ", \"message\": " + json_string(f.message) + ", \"notes\": [";
  for (std::size_t i = 0; i < f.notes.size(); ++i) out += (i == 0 ? "" : ", ") + json_string(f.notes[i]);
  return out + "]}";
}

std::string format_lint(const std::vector<LintFinding>& findings, LintFormat format) {
  std::string out;
  std::size_t errors = 0;
  for (const LintFinding& f : findings) {
    errors += f.error ? 1 : 0;
    if (format.json) {
      out += json_finding(f) + "\n";
      continue;
    }
    out += f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           (f.error ? "erro [" + f.code : "aviso [" + f.id) + "]: " + f.message + "\n";
    for (const std::string& note : f.notes) out += "    nota: " + note + "\n";
    if (format.brief || !f.echo) continue;
    out += "    " + f.source_line + "\n    ";
    for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(f.column) && i < f.source_line.size(); ++i) {
      out += f.source_line[i] == '\t' ? '\t' : ' ';
    }
    out += "^\n";
  }
  if (!format.json) {
    out += std::to_string(errors) + " erro(s), " + std::to_string(findings.size() - errors) + " aviso(s)\n";
  }
  return out;
}

}  // namespace z7::tool
