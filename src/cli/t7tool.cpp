// The console program t7tool: checks instruction-set descriptions, disassembles HEX
// images, writes them for FPGA and simulator memories, and explains an assembly. Its
// arguments go to run_tool; what it returns goes to standard output and standard error.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "io/textio.hpp"
#include "tool/commands.hpp"
#include "tool/findings.hpp"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes are final (the tool's line ends already, or a raw image): the C runtime must
  // not add to them.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  try {
    z7::tool::ToolRun run = z7::tool::run_tool(std::vector<std::string>(argv + 1, argv + argc));
    std::fwrite(run.out.data(), 1, run.out.size(), stdout);
    std::fwrite(run.err.data(), 1, run.err.size(), stderr);
    return run.status;
  } catch (const std::exception& e) {
    z7::TextOut err(stderr, z7::tool::kToolLineEnd);
    err << "t7tool: " << e.what() << "\n";
    return 1;
  }
}
