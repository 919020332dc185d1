// The browser's entry into the core (built with Emscripten for the playground in web/):
// runs the driver on files of the in-memory file system as the console program runs it,
// t7tool's image and explain through the same run_tool as the console tool, and lint's
// findings written by lint's own writers; t7tool's texts with their accents (the
// simulator's entry points are wasm_sim.cpp's).
// Reads and writes the files the page put there; each call leaves its bytes in one buffer
// that the page reads.
#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "entry/driver.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"
#include "tool/accents.hpp"
#include "tool/findings.hpp"
#include "tool/lint.hpp"

namespace {

std::string g_output;  // what the last call printed or made
std::string g_second;  // the second form of it, for a call that makes two

// A t7tool command on the files the page names ("--" before them, so that no name is
// read as an option): the command's standard output and then its standard error in the
// one buffer, and its exit status. A call the command refuses (an unknown format) and a
// file that does not read give 2 and nothing, as the page's entry points always have.
int tool_call(const std::vector<std::string>& args) {
  z7::tool::ToolRun run = z7::tool::run_tool(args);
  if (run.status == 2 || run.unread_input) {
    g_output.clear();
    return 2;
  }
  g_output = std::move(run.out) + run.err;
  return run.status;
}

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
  return tool_call({"image", "--format", format, "--", hex_file});
}

// t7tool explain DESCRIPTION SOURCE: the explained listing ("\n" line ends), or the
// error that stops the assembly as one finding, with status 1; its words with their accents.
EMSCRIPTEN_KEEPALIVE int z7_explain(const char* description, const char* source) {
  const int status = tool_call({"explain", "--", description, source});
  g_output = z7::tool::accented(g_output);
  return status;
}

// t7tool lint DESCRIPTION SOURCE on two files of the current folder, run once for both of
// the page's forms, their texts with their accents: the text form (with its summary line)
// in the output, and one JSON object a finding and a line, as the editor shows them, in the
// second buffer. Status 1 when there is an erro, 2 when a file does not read.
EMSCRIPTEN_KEEPALIVE int z7_lint(const char* description, const char* source) {
  const z7::FileBytes d = z7::read_file(description);
  const z7::FileBytes s = z7::read_file(source);
  g_output.clear();
  g_second.clear();
  if (!d.read() || !s.read()) return 2;
  std::vector<z7::tool::Finding> findings = z7::tool::lint_program(description, d.bytes, source, s.bytes);
  for (z7::tool::Finding& f : findings) {
    f.message = z7::tool::accented(f.message);
    for (std::string& note : f.notes) note = z7::tool::accented(note);
    for (z7::tool::Help& help : f.help) help.text = z7::tool::accented(help.text);
  }
  g_output = z7::tool::format_lint(findings, {});
  g_second = z7::tool::format_lint(findings, {.json = true});
  return z7::tool::has_error(findings) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* z7_output_data() { return g_output.data(); }
EMSCRIPTEN_KEEPALIVE int z7_output_size() { return static_cast<int>(g_output.size()); }
EMSCRIPTEN_KEEPALIVE const char* z7_second_data() { return g_second.data(); }
EMSCRIPTEN_KEEPALIVE int z7_second_size() { return static_cast<int>(g_second.size()); }

}  // extern "C"
