// The written forms of lint's findings: the text form (each finding, its notes and ajuda,
// the source line with a ^ under the column, and the count of erros and avisos; with a
// terminal's colours when asked; brief, or a finding a line) and the JSON form (one object
// a line, its fixes as data). Reads the findings; writes text with "\n" line ends.
#include "tool/lint.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "tool/charset.hpp"
#include "tool/json.hpp"

namespace z7::tool {

namespace {

// The colours of a terminal (ANSI SGR), as compilers show their diagnostics: bold red for
// an erro, bold magenta for an aviso, bold cyan for a nota, bold blue for an ajuda, bold
// green for the caret.
constexpr std::string_view kErrorColour = "\x1b[1;31m";
constexpr std::string_view kWarningColour = "\x1b[1;35m";
constexpr std::string_view kNoteColour = "\x1b[1;36m";
constexpr std::string_view kHelpColour = "\x1b[1;34m";
constexpr std::string_view kCaretColour = "\x1b[1;32m";
constexpr std::string_view kReset = "\x1b[0m";

std::string json_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i == 0 ? "" : ", ") + json_string(texts[i]);
  return out + "]";
}

// `text` in `colour` when colours are on.
std::string painted(bool on, std::string_view colour, std::string_view text) {
  return on ? joined({colour, text, kReset}) : std::string(text);
}

}  // namespace

std::string json_finding(const Finding& f) {
  const bool error = f.severity == Severity::Error;
  std::string out =
      joined({"{\"file\": ", json_string(f.file), ", \"line\": ", std::to_string(f.line),
              ", \"column\": ", std::to_string(f.column), ", \"end_column\": ", std::to_string(f.end_column),
              ", \"severity\": \"", severity_name(f.severity), "\", \"code\": "});
  const bool numeric = !f.code.empty() && f.code.find_first_not_of("0123456789") == std::string::npos;
  out += !error ? "null" : numeric ? f.code : json_string(f.code);
  out += ", \"id\": " + (error ? std::string("null") : json_string(f.code));
  out += ", \"message\": " + json_string(f.message) + ", \"notes\": " + json_list(f.notes) + ", \"help\": [";
  std::string fixes;
  for (std::size_t i = 0; i < f.help.size(); ++i) {
    const Help& h = f.help[i];
    out += (i == 0 ? "" : ", ") + json_string(h.text);
    for (const Fix& fix : h.fixes) {
      fixes +=
          joined({fixes.empty() ? "{\"line\": " : ", {\"line\": ", std::to_string(fix.line),
                  ", \"column\": ", std::to_string(fix.column), ", \"end_column\": ", std::to_string(fix.end_column),
                  ", \"text\": ", json_string(fix.text), ", \"label\": ", json_string(h.text), "}"});
    }
  }
  return joined({out, "], \"fixes\": [", fixes, "]}"});
}

std::string format_lint(const std::vector<Finding>& findings, LintFormat format) {
  const bool c = format.colour;
  std::string out;
  std::size_t errors = 0;
  for (const Finding& f : findings) {
    const bool error = f.severity == Severity::Error;
    errors += error ? 1 : 0;
    if (format.json) {
      out += json_finding(f) + "\n";
      continue;
    }
    const std::string kind =
        painted(c, error ? kErrorColour : kWarningColour, severity_name(f.severity)) + " [" + f.code;
    // The file's name is printed as given, so that an editor finds the file.
    out += f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + kind +
           "]: " + printed_text(f.message);
    // An editor's problem matcher reads a finding from one line: the notes go on it.
    const std::string before = format.one_line ? " | " : "\n    ";
    for (const std::string& note : f.notes) {
      out += before + painted(c, kNoteColour, "nota:") + " " + printed_text(note);
    }
    for (const Help& help : f.help) {
      out += before + painted(c, kHelpColour, "ajuda:") + " " + printed_text(help.text);
    }
    out += "\n";
    if (format.brief || format.one_line || !f.echo) continue;
    out += "    " + printed_line(f.source_line) + "\n    " +
           printed_padding(f.source_line, static_cast<std::size_t>(std::max(f.column, 1) - 1)) +
           painted(c, kCaretColour, "^") + "\n";
  }
  if (!format.json) {
    out += std::to_string(errors) + " erro(s), " + std::to_string(findings.size() - errors) + " aviso(s)\n";
  }
  return out;
}

}  // namespace z7::tool
