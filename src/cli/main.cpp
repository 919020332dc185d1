// The console program: z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION. Its arguments fill
// slots 0 to 3 of the driver's argument vector. Exit status: 0 after a run without
// error, 1 when a stage reported an error or memory ran out, 2 when the usage text was
// printed; 1 whenever standard output was closed at the start or could not be written
// (the files are still written, and standard error says so).
//
// Standard output gets what the driver writes, nothing more. Standard error gets what
// would otherwise leave the console with the banner alone: a report that went only to
// debug.inf (the description that does not open, cannot be read or was not given, or
// memory that ran out while it loaded), a report that could not reach debug.inf (it
// cannot be written, is refused, or is an input), and a usage line that names all four
// arguments beside the fixed usage text.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/program_main.hpp"
#include "diag/errors.hpp"
#include "diag/out_of_memory.hpp"
#include "entry/driver.hpp"
#include "io/file.hpp"
#include "io/textio.hpp"

namespace {

constexpr const char* kUsageLine =
    "uso: z7ari FONTE.ASM LISTAGEM DEPURACAO DESCRICAO (LISTAGEM: -l ou -L grava a listagem NOME.txt; "
    "DEPURACAO: -D grava NOME.sym e debug.inf e nada escreve na tela; outro texto, como -, desliga a chave)\n";
constexpr const char* kNoDescription = "z7ari: falta o quarto argumento, o arquivo de descricao\n";

// What goes to standard error after the run: the usage line, or each report as debug.inf
// holds it, ended by a line end. The text is put together in memory first: where memory
// runs out on the way, none of it is written, and the report of exhausted memory, which
// needs none, takes its place (a report that could not reach debug.inf is said nowhere
// else).
void write_standard_error(z7::RunOutcome outcome, const z7::RunDetails& details) {
  if (details.out_of_memory_status_only) {
    z7::write_out_of_memory_status_form(stderr);
    return;
  }
  if (outcome != z7::RunOutcome::Usage && details.status_only.empty()) return;
  z7::TextOut err;
  try {
    if (outcome == z7::RunOutcome::Usage) err << kUsageLine;
    for (const z7::Report& report : details.status_only) {
      const std::string text = z7::status_text(report);
      err << text;
      if (text.empty() || text.back() != '\n') err << "\n";
    }
    if (!details.status_only.empty() && details.options.description_name.empty()) err << kNoDescription;
  } catch (const std::bad_alloc&) {
    z7::write_out_of_memory_status_form(stderr);
    return;
  }
  z7::set_binary_mode(stderr);
  std::fwrite(err.captured().data(), 1, err.captured().size(), stderr);
  std::fflush(stderr);
}

constexpr char kStdoutLost[] = "z7ari: a saida padrao nao pode ser gravada\r\n";

}  // namespace

int program_main(const std::vector<std::string>& args) {
  // First of all, so that no file the run opens can take descriptor 0, 1 or 2.
  const bool stdout_open = z7::prepare_standard_streams();
  const int argc = static_cast<int>(args.size());
  int status = 1;
  bool console_failed = false;
  try {
    z7::TextOut console(stdout);
    z7::RunDetails details;
    const z7::RunOutcome outcome = z7::assemble_to(argc, args, console, details);
    switch (outcome) {
      case z7::RunOutcome::Success: status = 0; break;
      case z7::RunOutcome::Error: status = 1; break;
      case z7::RunOutcome::Usage: status = 2; break;
    }
    // The console's bytes come first where both streams are one terminal.
    console.flush();
    console_failed = console.failed();
    write_standard_error(outcome, details);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began (the run reports its own).
    if (!z7::report_out_of_memory(z7::debug_switch_given(argc, args) ? 1 : 0, nullptr)) {
      z7::write_out_of_memory_status_form(stderr);
    }
    status = 1;
  } catch (const std::exception& e) {
    // The console has been flushed as it went.
    std::fprintf(stderr, "z7ari: %s\r\n", e.what());
    status = 1;
  }
  if (!stdout_open || console_failed) {
    std::fputs(kStdoutLost, stderr);
    status = 1;
  }
  return status;
}

int program_out_of_memory(int argc, const char* const* argv) {
  z7::prepare_standard_streams();
  // The debug switch as the driver reads it, taken from the command line itself.
  const bool debug = (argc == 3 && std::strcmp(argv[1], "-D") == 0) || (argc == 4 && std::strcmp(argv[2], "-D") == 0);
  if (!z7::report_out_of_memory(debug ? 1 : 0, nullptr)) z7::write_out_of_memory_status_form(stderr);
  return 1;
}
