// t7tool run: a source assembled in memory as lint assembles it (or a HEX image), and run on
// the simulator from reset to a stop; how a run ends, its "parou" and its exit status.
#pragma once

#include <string>
#include <string_view>

#include "tool/command_line.hpp"

namespace z7::tool {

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
