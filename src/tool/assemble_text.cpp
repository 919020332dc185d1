// Runs the core's passes on a text in memory and turns the report of the error that stops
// them into one finding. Reads an InstrList and a source text; writes the run's lists and
// its error.
#include "tool/assemble_text.hpp"

#include "output/writers.hpp"

namespace z7::tool {

Finding finding_of(const Report& report) {
  if (report.kind != ReportKind::Coded)
    return line_finding(0, Severity::Error, file_report_text(report.kind) + report.file);
  std::string message;
  for (std::string_view line : console_message(report.code)) {
    if (!message.empty()) message += ' ';
    message += line;
  }
  return line_finding(report.line, Severity::Error, report.text.empty() ? message : message + " (" + report.text + ")");
}

std::optional<Finding> assemble_text(const InstrList& instr_list, std::string source, Assembly& run) {
  TextOut console;
  Reporter rep(console);
  run_passes(instr_list, SourceInput::text(std::move(source)), run, rep);
  if (!rep.failed()) {
    // The HEX writer refuses a code text that is not four hexadecimal digits among the
    // words it writes; its records are made here in memory and dropped.
    TextOut image;
    write_hex_records(image, run.code_lines, rep);
  }
  if (!rep.failed() || rep.reports().empty()) return std::nullopt;
  return finding_of(rep.reports().back());
}

}  // namespace z7::tool
