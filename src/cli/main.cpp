// The console program: z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION. Its arguments fill
// slots 0 to 3 of the driver's argument vector. Exit status: 0 after a run without
// error, 1 when a stage reported an error, 2 when the usage text was printed.
//
// Standard output gets what the driver writes, nothing more. Standard error gets what
// would otherwise leave the console with the banner alone: a report that went only to
// debug.inf (the description that does not open, or was not given), and a usage line
// that names all four arguments beside the fixed usage text.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/program_main.hpp"
#include "diag/errors.hpp"
#include "entry/driver.hpp"

namespace {

constexpr const char* kUsageLine =
    "uso: z7ari FONTE.ASM LISTAGEM DEPURACAO DESCRICAO (LISTAGEM: -l ou -L grava a listagem NOME.txt; "
    "DEPURACAO: -D grava NOME.sym e debug.inf e nada escreve na tela; outro texto, como -, desliga a chave)\n";
constexpr const char* kNoDescription = "z7ari: falta o quarto argumento, o arquivo de descricao\n";

// Each report as debug.inf holds it, ended by a line end.
void write_status_only(z7::TextOut& err, const z7::RunDetails& details) {
  for (const z7::Report& report : details.status_only) {
    const std::string text = z7::status_text(report);
    err << text;
    if (text.empty() || text.back() != '\n') err << "\n";
  }
  if (!details.status_only.empty() && details.options.description_name.empty()) err << kNoDescription;
}

}  // namespace

int program_main(const std::vector<std::string>& args) {
  z7::TextOut console(stdout);
  z7::TextOut err(stderr);
  z7::RunDetails details;
  int status = 1;
  try {
    switch (z7::assemble_to(static_cast<int>(args.size()), args, console, details)) {
      case z7::RunOutcome::Success: status = 0; break;
      case z7::RunOutcome::Error: status = 1; break;
      case z7::RunOutcome::Usage:
        status = 2;
        err << kUsageLine;
        break;
    }
    // The console's bytes come first where both streams are one terminal.
    console.flush();
    write_status_only(err, details);
  } catch (const std::exception& e) {
    console.flush();
    err << "z7ari: " << e.what() << "\n";
  }
  console.flush();
  err.flush();
  return status;
}
