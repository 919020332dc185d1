// Runs the core's passes on a text in memory and turns the report of the error that stops
// them into one finding. Reads an InstrList and a source text; writes the run's lists and
// its error.
#include "tool/assemble_text.hpp"

#include "output/writers.hpp"

namespace z7::tool {

Finding finding_of(const Report& report) {
  Finding f;
  if (report.kind != ReportKind::Coded) {
    f.text = file_report_text(report.kind) + report.file;
    return f;
  }
  f.line = report.line;
  std::string message;
  for (std::string_view line : console_message(report.code)) {
    if (!message.empty()) message += ' ';
    message += line;
  }
  f.text = report.text.empty() ? message : message + " (" + report.text + ")";
  return f;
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
