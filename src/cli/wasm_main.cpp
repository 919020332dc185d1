// The browser's entry into the core (built with Emscripten for the playground in web/):
// runs the driver on files of the in-memory file system as the console program runs it,
// and t7tool's image writers, explained listing, lint and run (the simulator). Reads and
// writes the files the page put there; each call leaves its bytes in one buffer that the
// page reads.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "entry/driver.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "tool/explain.hpp"
#include "tool/findings.hpp"
#include "tool/lint.hpp"
#include "tool/read_hex.hpp"
#include "tool/run.hpp"
#include "tool/write_image.hpp"

namespace {

std::string g_output;  // what the last call printed or made

}  // namespace

extern "C" {

// z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION, with the console collected: the bytes the
// console program writes to standard output. Returns its exit status (0, 1 or 2).
EMSCRIPTEN_KEEPALIVE int z7_assemble(const char* source, const char* switch1, const char* switch2,
                                     const char* description) {
  const std::vector<std::string> args = {source, switch1, switch2, description};
  z7::TextOut console;
  z7::RunOutcome outcome = z7::assemble_to(4, args, console);
  g_output = console.captured();
  return outcome == z7::RunOutcome::Success ? 0 : outcome == z7::RunOutcome::Error ? 1 : 2;
}

// t7tool image --format FORMAT HEX_FILE: the image's bytes, or the HEX file's errors
// (one finding a line) with status 1.
EMSCRIPTEN_KEEPALIVE int z7_image(const char* format, const char* hex_file) {
  g_output.clear();
  std::optional<z7::tool::ImageFormat> f = z7::tool::image_format(format);
  std::optional<std::string> text = z7::tool::read_file(hex_file);
  if (!f || !text) return 2;
  z7::tool::HexImage image = z7::tool::read_hex(*text);
  if (!image.errors.empty()) {
    for (const z7::tool::Finding& e : image.errors) g_output += z7::tool::format_finding(hex_file, e) + "\n";
    return 1;
  }
  g_output = z7::tool::image_bytes(*f, image);
  return 0;
}

// t7tool explain DESCRIPTION SOURCE: the explained listing ("\n" line ends), or the
// error that stops the assembly as one finding, with status 1.
EMSCRIPTEN_KEEPALIVE int z7_explain(const char* description, const char* source) {
  g_output.clear();
  std::optional<std::string> isa = z7::tool::read_file(description);
  std::optional<std::string> text = z7::tool::read_file(source);
  if (!isa || !text) return 2;
  z7::InstrList instr_list;
  z7::load_instruction_set_text(instr_list, *isa);
  z7::tool::Explanation e = z7::tool::explain_program(instr_list, *text);
  if (e.error) {
    g_output = z7::tool::format_finding(source, *e.error) + "\n";
    return 1;
  }
  g_output = e.text;
  return 0;
}

// t7tool lint DESCRIPTION SOURCE: every finding in the text form ("\n" line ends), with
// its summary line; status 1 when there is an erro.
EMSCRIPTEN_KEEPALIVE int z7_lint(const char* description, const char* source) {
  g_output.clear();
  std::optional<std::string> isa = z7::tool::read_file(description);
  std::optional<std::string> text = z7::tool::read_file(source);
  if (!isa || !text) return 2;
  const std::vector<z7::tool::LintFinding> findings = z7::tool::lint_program(description, *isa, source, *text);
  g_output = z7::tool::format_lint(findings, z7::tool::LintFormat{});
  for (const z7::tool::LintFinding& f : findings) {
    if (f.error) return 1;
  }
  return 0;
}

// t7tool run DESCRIPTION SOURCE --json, with the further options of `options`, one per
// line ("--passos\n1000\n--entrada\n1:5"): the run's JSON object, or lint's findings
// after an erro, then what the command writes on standard error. Returns its exit status
// (0 at hlt, 1 at another stop or an erro, 2 on bad usage).
EMSCRIPTEN_KEEPALIVE int z7_run(const char* description, const char* source, const char* options) {
  std::vector<std::string> args = {"run", description, source, "--json"};
  const std::string more = options;
  for (std::size_t start = 0; start < more.size();) {
    std::size_t end = more.find('\n', start);
    if (end == std::string::npos) end = more.size();
    if (end > start) args.push_back(more.substr(start, end - start));
    start = end + 1;
  }
  z7::TextOut out(z7::tool::kToolLineEnd);
  z7::TextOut err(z7::tool::kToolLineEnd);
  const int status = z7::tool::run_command(args, out, err);
  g_output = out.captured() + err.captured();
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* z7_output_data() { return g_output.data(); }
EMSCRIPTEN_KEEPALIVE int z7_output_size() { return static_cast<int>(g_output.size()); }

}  // extern "C"
