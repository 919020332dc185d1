// The command line of t7tool: the subcommands check, disasm, image, explain, grammar,
// vectors, lint, run and lsp, each with --help. Exit status 0 on success, 1 on findings or errors,
// 2 on bad usage.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace z7::tool {

// What a run leaves on its two streams, as exact bytes (text with the tool's line ends,
// kToolLineEnd; a memory image as its bytes), and its exit status.
struct ToolRun {
  int status = 0;
  std::string out;
  std::string err;
  bool unread_input = false;  // an input file did not open or did not read
};

// What a run may ask of where it runs: whether standard output is a terminal that shows
// colours, and whether NO_COLOR is set to a text that is not empty (https://no-color.org).
// The playground and the tests run without a terminal.
// The process's standard input and output themselves, for a command that talks over them
// for as long as its peer does (lsp) rather than leaving its output in ToolRun; the
// playground and the tests have none to give.
struct ToolEnvironment {
  bool out_is_terminal = false;
  bool no_color = false;
  std::FILE* standard_input = nullptr;
  std::FILE* standard_output = nullptr;
};

// `args` are the command-line arguments after the program name. Files are read, and an
// image file given with -o is written; nothing else is touched.
ToolRun run_tool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

}  // namespace z7::tool
