// The command line of t7tool: run_tool finds the subcommand in the table of commands
// (commands.cpp, where each row says all of one command) and runs it; t7tool's main, the
// browser's entry and the tests call it. Exit status 0 on success, 1 on findings or errors,
// 2 on bad usage.
#pragma once

#include <string>
#include <vector>

#include "tool/command_line.hpp"

namespace z7::tool {

// `args` are the command-line arguments after the program name. Files are read, and an
// image file given with -o is written; nothing else is touched.
ToolRun run_tool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

}  // namespace z7::tool
