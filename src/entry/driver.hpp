// The driver of one assembly run and its command line.
#pragma once

#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "io/textio.hpp"

namespace z7 {

// The names and run flags that the command line gives.
struct RunOptions {
  std::string hex_name;
  std::string listing_name;
  std::string symbol_name;
  std::string description_name;
  int list_mode = 0;
  int debug_mode = 0;
};

// Derives the output names and the run flags from the argument vector (slot 0 source,
// slot 1 listing switch, slot 2 debug switch, slot 3 description) and prints the banner
// outside debug mode. Returns 0 after printing the usage text (too few entries), else 1.
int parse_arguments(int argc, const std::vector<std::string>& argv, RunOptions& options, TextOut& console);

void write_banner(TextOut& console);

// Whether the switches select debug mode ("-D" in slot 1 of three entries, in slot 2 of
// four). Takes no memory.
bool debug_switch_given(int argc, const std::vector<std::string>& argv);

// "ERRO: MEMORIA INSUFICIENTE" in the status form (status_form non-zero) or the console
// form, on `console` or, without one, straight on standard output; with no memory of its
// own. False when the status form could not be written to debug.inf.
bool report_out_of_memory(int status_form, TextOut* console);

class Reporter;

// Whether no output of the run is the source or the description file (the same existing
// file by its name, another name or a link). Otherwise reports "ERRO: ARQUIVO DE SAIDA
// IGUAL AO DE ENTRADA" with the output's name in the form of the run's mode (kept unwritten
// when it would go into debug.inf and that is an input) and returns false. In debug mode
// an input that does not exist but names debug.inf ("./debug.inf") is reported, kept
// unwritten, as "ERRO NA ABERTURA DO ARQUIVO" with its name, as a missing source is.
bool outputs_clear_of_inputs(const RunOptions& options, const std::string& source_name, Reporter& rep);

enum class RunOutcome { Success, Error, Usage };

// What a run leaves for a caller that reports more than the console text: the names and
// flags of its command line and the reports of the status form that the console does not
// show (Reporter::status_only: outside debug mode the description that does not open, in
// any mode a report that did not reach debug.inf), and whether memory ran out with its
// report in that case (while the description loaded outside debug mode, or with debug.inf
// not written).
struct RunDetails {
  RunOptions options;
  std::vector<Report> status_only;
  bool out_of_memory_status_only = false;
};

// One complete run: command line, instruction set, the five passes, the writers. The
// console receives the banner, progress lines, reports and the success line. A run whose
// memory runs out anywhere reports it (in the status form while the description loads, as
// the loader reports everything, else in the mode's form) and ends as an Error.
RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console);
RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console, RunDetails& details);

// The library's driver: the same run on standard output, flushed before it returns.
// The result is 0 on every path, and no exception leaves it.
int assemble(int argc, const std::vector<std::string>& argv);

}  // namespace z7
