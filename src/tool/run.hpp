// t7tool run: a source assembled in memory as lint assembles it, and run on the simulator
// from reset to a stop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "passes/passes.hpp"
#include "tool/command_line.hpp"

namespace z7::tool {

// The words each port's IN takes, by port (0..15); nothing for a port not given.
using PortInputs = std::array<std::optional<std::vector<std::uint16_t>>, 16>;

// The inputs as the page's field writes them: parts "P: V, V..." apart by ";" or line ends,
// each read as --entrada reads its value (blanks at its ends and around ":" and "," left
// out), with the problem of each part that does not read.
struct InputsRead {
  PortInputs ports;
  std::vector<std::string> problems;
};
InputsRead read_inputs(std::string_view text);

// The words of the HEX image the assembly writes (kImageWords), and the source line of each
// word that a code line gives.
void image_of(const Assembly& a, std::vector<std::uint16_t>& words, std::vector<std::int32_t>& lines);

// t7tool run DESCRIPTION SOURCE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco]
// [--json]: the outputs as they happen, a line per step with --traco, and the state at the
// end (or one JSON object) on standard output; unreadable effect lines on standard error.
// Status 0 at hlt, 1 at any other stop or an erro, 2 on bad usage.
int run_run(Run& run, const Args& args);

}  // namespace z7::tool
