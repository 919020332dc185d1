// Runs the passes of an assembly on text in memory and turns the console report of the
// error that stops it ("ERRO:  TEXT    LINHA N", message lines) into one finding.
// Reads an InstrList and a source text; writes the run's lists and its error.
#include "tool/assemble_text.hpp"

#include <array>

#include "core/numbers.hpp"
#include "diag/errors.hpp"
#include "passes/passes.hpp"

namespace z7::tool {

namespace {

constexpr std::size_t kImageWords = 128;

// The report that a failed stage wrote on the in-memory console, after the progress
// lines (which begin with a tab): header, message lines, two empty lines.
Finding console_report(const std::string& console) {
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < console.size();) {
    std::size_t end = console.find("\r\n", pos);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(pos, end - pos);
    pos = end + 2;
    if (line.empty() || line.front() != '\t') lines.push_back(std::move(line));
  }
  Finding f;
  const std::string header = "ERRO:  ";
  const std::string at = "    LINHA ";
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind(header, 0) != 0) ++i;
  if (i == lines.size()) {
    f.text = "erro na montagem";
    return f;
  }
  std::size_t mark = lines[i].rfind(at);
  std::string text =
      lines[i].substr(header.size(), mark == std::string::npos ? std::string::npos : mark - header.size());
  if (mark != std::string::npos) f.line = decimal_prefix(std::string_view(lines[i]).substr(mark + at.size()));
  std::string message;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) message += (message.empty() ? "" : " ") + lines[i];
  f.text = text.empty() ? message : message + " (" + text + ")";
  return f;
}

}  // namespace

void assemble_text(const InstrList& instr_list, std::string source, Assembly& run) {
  TextOut console;
  Reporter rep(console);
  SectionMarks marks;
  auto stopped = [&]() {
    if (rep.failed()) run.error = console_report(console.captured());
    return rep.failed();
  };

  preprocess_text(std::move(source), instr_list, run.all_lines, run.symbol_list, marks, rep);
  if (stopped()) return;
  substitute_pseudo_memory(instr_list, run.all_lines, run.symbol_list, rep);
  if (stopped()) return;
  substitute_labels(instr_list, run.all_lines, run.code_lines, run.data_lines, run.symbol_list, rep);
  if (stopped()) return;
  substitute_memory(instr_list, run.data_lines, run.symbol_list, rep);
  if (stopped()) return;
  substitute_code(instr_list, run.code_lines, rep);
  if (stopped()) return;

  // The HEX writer refuses a code text that is not four hexadecimal digits (error 105,
  // line 0) among the words it writes, the first 128.
  std::size_t k = 0;
  for (const SourceLine& line : run.code_lines) {
    if (k++ == kImageWords) break;
    if (line.code.size() == 4 && is_hex_text(line.code)) continue;
    rep.report(ERR_NOT_HEX, 0, line.code);
    stopped();
    return;
  }
}

bool is_jump(std::string_view mnemonic) {
  static constexpr std::array<std::string_view, 6> kJumps{"JND", "JZD", "JCD", "JVD", "JMPD", "JSRD"};
  for (std::string_view j : kJumps) {
    if (j == mnemonic) return true;
  }
  return false;
}

std::int64_t jump_displacement(std::int64_t value, int width) {
  std::int64_t span = std::int64_t{1} << (4 * width);
  std::int64_t d = value & (span - 1);
  return d >= span / 2 ? d - span : d;
}

std::uint16_t jump_target(std::int64_t address, std::int64_t value, int width) {
  return static_cast<std::uint16_t>((address + 1 + jump_displacement(value, width)) & 0xFFFF);
}

}  // namespace z7::tool
