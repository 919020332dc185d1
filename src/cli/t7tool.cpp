// The console program t7tool: checks instruction-set descriptions, disassembles HEX
// images, writes them for FPGA and simulator memories, and explains an assembly. Its
// arguments go to run_tool, with whether standard output is a terminal that shows colours
// and whether NO_COLOR is set; what it returns goes to standard output and standard error.
// The bytes are final (the tool's line ends already, or a raw image); on Windows the entry
// point has put both streams in binary mode, so that the C runtime adds nothing to them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/program_main.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"
#include "tool/commands.hpp"
#include "tool/findings.hpp"

int program_main(const std::vector<std::string>& args) {
  try {
    z7::tool::ToolEnvironment environment;
    environment.out_is_terminal = z7::is_colour_terminal(stdout);
    const char* no_color = std::getenv("NO_COLOR");
    environment.no_color = no_color != nullptr && no_color[0] != '\0';
    z7::tool::ToolRun run = z7::tool::run_tool(args, environment);
    std::fwrite(run.out.data(), 1, run.out.size(), stdout);
    std::fwrite(run.err.data(), 1, run.err.size(), stderr);
    return run.status;
  } catch (const std::exception& e) {
    z7::TextOut err(stderr, z7::tool::kToolLineEnd);
    err << "t7tool: " << e.what() << "\n";
    return 1;
  }
}

int program_out_of_memory(int /*argc*/, const char* const* /*argv*/) {
  std::fputs(z7::tool::kToolLineEnd == z7::LineEnd::CrLf ? "t7tool: memoria insuficiente\r\n"
                                                         : "t7tool: memoria insuficiente\n",
             stderr);
  return 1;
}
