// The driver: one run of the assembler, the stages in their fixed order, stopping at the
// first stage that sets the error flag (that stage has reported the error). Owns the
// instruction list, the lists of the assembly, the run flags and the output names for the
// length of the run.
#include <exception>

#include "diag/errors.hpp"
#include "entry/driver.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "passes/passes.hpp"

namespace z7 {

namespace {

RunOutcome run_stages(int argc, const std::vector<std::string>& argv, RunOptions& options, Reporter& rep) {
  InstrList instr_list;
  Assembly run;
  TextOut& console = rep.console();

  if (parse_arguments(argc, argv, options, console) == 0) return RunOutcome::Usage;
  const std::string source_name = argv.empty() ? std::string() : argv[0];
  rep.debug_mode = options.debug_mode;

  // The description file is loaded before debug.inf is started, so a description that
  // cannot be opened never leaves a "0" behind.
  load_instruction_set(instr_list, rep, options.description_name);
  if (rep.failed()) return RunOutcome::Error;
  if (options.debug_mode == 1) {
    init_status_file(rep);
    if (rep.failed()) return RunOutcome::Error;
  }

  run_passes(instr_list, SourceInput::file(source_name), run, rep);
  if (rep.failed()) return RunOutcome::Error;

  // Writers in a fixed order: listing, symbol file, and the HEX image last.
  if (options.list_mode != 0) {
    write_listing(options.listing_name, run.code_lines, run.symbol_list, rep);
    if (rep.failed()) return RunOutcome::Error;
  }
  if (options.debug_mode == 1) {
    write_symbols(options.symbol_name, run.code_lines, run.symbol_list, rep);
    if (rep.failed()) return RunOutcome::Error;
  }
  write_hex(options.hex_name, run.code_lines, rep);
  if (rep.failed()) return RunOutcome::Error;

  if (options.debug_mode == 0) console << "\tSUCESSO.\n\n";
  return RunOutcome::Success;
}

}  // namespace

RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console, RunDetails& details) {
  Reporter rep(console);
  const RunOutcome outcome = run_stages(argc, argv, details.options, rep);
  details.status_only = rep.status_only();
  return outcome;
}

RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console) {
  RunDetails details;
  return assemble_to(argc, argv, console, details);
}

int assemble(int argc, const std::vector<std::string>& argv) {
  TextOut console(stdout);
  try {
    assemble_to(argc, argv, console);
  } catch (const std::exception&) {
    // Only memory exhaustion can get here; the host process must survive it.
  }
  console.flush();
  return 0;
}

}  // namespace z7
