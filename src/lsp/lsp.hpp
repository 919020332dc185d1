// t7tool lsp: the language server over the process's standard input and output, for as
// long as the client talks: each piece read is handed to the server, and what it answers
// is written and flushed at once.
#pragma once

#include <cstdio>

#include "tool/command_line.hpp"

namespace z7::lsp {

// Serves the client at the other end of `in` and `out` until it sends "exit" (the status
// is then 0 after "shutdown", else 1) or closes its end (status 1, and nothing written).
int serve(std::FILE* in, std::FILE* out);

// t7tool lsp [--stdio]: the run's standard streams are the process's own.
int run_lsp(tool::Run& run, const tool::Args& args);

}  // namespace z7::lsp
