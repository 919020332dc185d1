// t7tool run: a source assembled in memory as lint assembles it, and run on the simulator
// from reset to a stop.
#pragma once

#include "tool/command_line.hpp"

namespace z7::tool {

// t7tool run DESCRIPTION SOURCE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco]
// [--json]: the outputs as they happen, a line per step with --traco, and the state at the
// end (or one JSON object) on standard output; unreadable effect lines on standard error.
// Status 0 at hlt, 1 at any other stop or an erro, 2 on bad usage.
int run_run(Run& run, const Args& args);

}  // namespace z7::tool
