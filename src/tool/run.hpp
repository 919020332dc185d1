// t7tool run: a source assembled in memory as lint assembles it (or a HEX image), and run on
// the simulator from reset to a stop; how a run ends, its "parou" and its exit status.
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

// How t7tool run ends: the "parou" of its report (the simulator's stop names, and the
// endings before the run), its exit status, and what the help says of it. Every way has
// its own status but those before the run that are no fault of the program (a file that
// does not read, a description whose effect lines have errors), which share 1 with a
// standard output that cannot be written; 2 is bad usage.
struct RunEnding {
  std::string_view stopped;
  int status;
  std::string_view meaning;
};

// clang-format off
inline constexpr RunEnding kRunEndings[] = {
    {"hlt",           0, "um halt (HLT)"},
    {"montagem",      3, "o fonte nao monta: os achados do lint, e nada roda"},
    {"passos",        4, "o limite de passos (--passos), com o laco em que o programa estava"},
    {"entrada",       5, "IN sem entrada na porta (--entrada)"},
    {"invalida",      6, "uma palavra que nenhuma instrucao da, ou so um dado (WORD, DB)"},
    {"sem-efeito",    7, "uma instrucao sem linha de efeito na descricao"},
    {"fim-da-imagem", 8, "com --imagem ou um .hex, o programa saiu das 128 palavras da imagem"},
    {"arquivo",       1, "um arquivo que nao abre, nao le, ou um .hex com erros"},
    {"descricao",     1, "linhas de efeito da descricao com erros"},
};
// clang-format on

// The exit status of the ending named `stopped` (1 for a name not in the table).
int run_status(std::string_view stopped);

// run's help: the options, and the endings with their statuses, from kRunEndings.
std::string run_help();

// t7tool run DESCRIPTION PROGRAM [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco]
// [--json]: PROGRAM a source, or a HEX image (a .hex file, or a text of records), which
// runs as --imagem runs a source. The outputs as they happen, a line per step with
// --traco, and the state at the end (or one JSON object) on standard output, each written
// as it comes; unreadable effect lines on standard error. The status of kRunEndings, or 2
// on bad usage (the description and the source given the other way round too).
int run_run(Run& run, const Args& args);

}  // namespace z7::tool
