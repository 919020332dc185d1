// The browser's entry into the core (built with Emscripten for the playground in web/):
// runs the driver on files of the in-memory file system as the console program runs it,
// and t7tool's image, explain and lint through the same run_tool as the console tool (the
// simulator's entry points are wasm_sim.cpp's).
// Reads and writes the files the page put there; each call leaves its bytes in one buffer
// that the page reads.
#include <emscripten/emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "entry/driver.hpp"
#include "io/textio.hpp"

namespace {

std::string g_output;  // what the last call printed or made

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
// error that stops the assembly as one finding, with status 1.
EMSCRIPTEN_KEEPALIVE int z7_explain(const char* description, const char* source) {
  return tool_call({"explain", "--", description, source});
}

// t7tool lint DESCRIPTION SOURCE: every finding in the text form ("\n" line ends), with
// its summary line; status 1 when there is an erro.
EMSCRIPTEN_KEEPALIVE int z7_lint(const char* description, const char* source) {
  return tool_call({"lint", "--", description, source});
}

// t7tool lint --json DESCRIPTION SOURCE: one JSON object a finding and a line, as the
// editor shows them; status 1 when there is an erro.
EMSCRIPTEN_KEEPALIVE int z7_lint_json(const char* description, const char* source) {
  return tool_call({"lint", "--json", "--", description, source});
}

EMSCRIPTEN_KEEPALIVE const char* z7_output_data() { return g_output.data(); }
EMSCRIPTEN_KEEPALIVE int z7_output_size() { return static_cast<int>(g_output.size()); }

}  // extern "C"
