// t7tool run: a source assembled in memory and run on the simulator, from reset to a stop;
// its usage and help texts.
#pragma once

#include <string>
#include <vector>

#include "io/textio.hpp"

namespace z7::tool {

inline constexpr const char* kRunUsage =
    "uso: t7tool run DESCRICAO FONTE [--passos N] [--entrada P:V[,V...]] [--imagem] [--traco] [--json]\n";
inline constexpr const char* kRunHelp =
    "Monta o fonte como o lint (sem gravar arquivo) e executa o programa desde o reset, com o\n"
    "que cada instrucao faz escrito nas linhas \"efeito:\" da descricao. Mostra cada saida\n"
    "quando acontece (porta 1: 0032 (50)) e, no fim, por que parou, os passos, o PC, os\n"
    "registradores, as flags e as palavras da memoria que o programa mudou.\n"
    "  --passos N          para depois de N instrucoes (padrao 1000000)\n"
    "  --entrada P:V,...   as palavras que IN le da porta P (0 a 15), em ordem; V em decimal\n"
    "                      (-32768 a 65535) ou em hexadecimal com H no fim (0FFFFH); uma vez por porta\n"
    "  --imagem            carrega so a imagem HEX de 128 palavras, como a placa, e nao os dados DB\n"
    "  --traco             uma linha por passo: passo, endereco, palavra, linha do fonte e o que mudou\n"
    "  --json              um objeto JSON\n"
    "Paradas: hlt, passos (o limite), entrada (IN sem entrada na porta), invalida (palavra que\n"
    "nenhuma instrucao da), sem-efeito (instrucao sem linha de efeito).\n"
    "Saida: 0 em hlt, 1 em outra parada ou erro, 2 uso errado.\n";

// `args` from "run" on. Writes the report to `out`, usage errors and unreadable effect
// lines to `err`; returns the exit status: 0 at hlt, 1 at any other stop or an erro, 2 on
// bad usage.
int run_command(const std::vector<std::string>& args, TextOut& out, TextOut& err);

}  // namespace z7::tool
