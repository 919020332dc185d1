// The command line of t7tool: the table of its subcommands (check, disasm, image, explain,
// grammar, vectors, lint and run, each with --help) and run_tool, which t7tool's main, the
// browser's entry and the tests call. Exit status 0 on success, 1 on findings or errors, 2
// on bad usage.
#pragma once

#include <string>
#include <vector>

#include "tool/command_line.hpp"

namespace z7::tool {

// `args` are the command-line arguments after the program name. Files are read, and an
// image file given with -o is written; nothing else is touched.
ToolRun run_tool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

}  // namespace z7::tool
