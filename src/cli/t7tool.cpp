// The console program t7tool: checks instruction-set descriptions, disassembles HEX
// images, writes them for FPGA and simulator memories, and explains an assembly. Its
// arguments go to run_tool, with whether standard output is a terminal that shows colours
// (not one that TERM=dumb names, which by convention takes no escape sequences) and
// whether NO_COLOR is set; what it returns goes to standard output and standard error.
// The bytes are final (the tool's line ends already, or a raw image); on Windows the entry
// point has put both streams in binary mode, so that the C runtime adds nothing to them.
//
// Whatever the command, standard output is written, flushed and closed here and each step
// checked: bytes that do not all get out (a full device, a closed descriptor, a reader
// that went away) make the exit status 1 and standard error says so, after any files the
// command wrote. A closed standard output that the command had nothing for is no failure.
// Memory that runs out anywhere is said in one line on standard error, with exit status 1.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.hpp"
#include "cli/program_main.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"
#include "tool/findings.hpp"

namespace {

constexpr const char* kStdoutLost = z7::tool::kToolLineEnd == z7::LineEnd::CrLf
                                        ? "t7tool: a saida padrao nao pode ser gravada\r\n"
                                        : "t7tool: a saida padrao nao pode ser gravada\n";
// Written from static bytes: there may be no memory left to put a text together.
constexpr const char* kOutOfMemory =
    z7::tool::kToolLineEnd == z7::LineEnd::CrLf ? "t7tool: memoria insuficiente\r\n" : "t7tool: memoria insuficiente\n";

}  // namespace

int program_main(const std::vector<std::string>& args) {
  // First of all, so that no file a command opens can take descriptor 0, 1 or 2.
  const bool stdout_open = z7::prepare_standard_streams();
  int status = 1;
  bool out_whole = true;
  try {
    z7::tool::ToolEnvironment environment;
    const char* term = std::getenv("TERM");
    environment.out_is_terminal =
        z7::is_colour_terminal(stdout) && !(term != nullptr && std::string_view(term) == "dumb");
    const char* no_color = std::getenv("NO_COLOR");
    environment.no_color = no_color != nullptr && no_color[0] != '\0';
    z7::tool::ToolRun run = z7::tool::run_tool(args, environment);
    status = run.status;
    // Standard output first, where both streams are one terminal.
    out_whole = std::fwrite(run.out.data(), 1, run.out.size(), stdout) == run.out.size();
    out_whole = std::fflush(stdout) == 0 && out_whole;
    // A closed descriptor took the null device at the start: only bytes meant for it are lost.
    out_whole = out_whole && (stdout_open || run.out.empty());
    std::fwrite(run.err.data(), 1, run.err.size(), stderr);
  } catch (const std::bad_alloc&) {
    std::fputs(kOutOfMemory, stderr);
    status = 1;
  } catch (const std::exception& e) {
    z7::TextOut err(stderr, z7::tool::kToolLineEnd);
    err << "t7tool: " << e.what() << "\n";
    status = 1;
  }
  // The close too: a file system may report a failed write only there.
  if (std::fclose(stdout) != 0 || !out_whole) {
    std::fputs(kStdoutLost, stderr);
    status = 1;
  }
  return status;
}

int program_out_of_memory(int /*argc*/, const char* const* /*argv*/) {
  std::fputs(kOutOfMemory, stderr);
  return 1;
}
