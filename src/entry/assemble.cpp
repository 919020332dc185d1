// The driver: one run of the assembler, the stages in their fixed order, stopping at the
// first stage that sets the error flag (that stage has reported the error). Owns the
// instruction list, the lists of the assembly, the run flags and the output names for the
// length of the run, and reports a run whose memory runs out.
#include <exception>
#include <new>

#include "diag/errors.hpp"
#include "diag/out_of_memory.hpp"
#include "entry/driver.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "passes/passes.hpp"

namespace z7 {

namespace {

// The stages of a run. `options`, `rep` and `loading` belong to the caller, which reads
// them when memory runs out: they tell the form of the report.
RunOutcome run_stages(int argc, const std::vector<std::string>& argv, RunOptions& options, Reporter& rep,
                      bool& loading) {
  InstrList instr_list;
  Assembly run;
  TextOut& console = rep.console();

  if (parse_arguments(argc, argv, options, console) == 0) return RunOutcome::Usage;
  const std::string source_name = argv.empty() ? std::string() : argv[0];
  rep.debug_mode = options.debug_mode;

  // The description file is loaded before debug.inf is started, so a description that
  // cannot be opened never leaves a "0" behind.
  loading = true;
  load_instruction_set(instr_list, rep, options.description_name);
  loading = false;
  if (rep.failed()) return RunOutcome::Error;
  // Checked before debug.inf is started, so that a refused run writes nothing.
  if (!outputs_clear_of_inputs(options, source_name, rep)) return RunOutcome::Error;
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

bool report_out_of_memory(int status_form, TextOut* console) {
  if (status_form != 0) return log_out_of_memory();
  if (console != nullptr) {
    show_out_of_memory(*console);
  } else {
    show_out_of_memory_on_stdout();
  }
  return true;
}

RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console, RunDetails& details) {
  Reporter rep(console);
  bool loading = false;
  RunOutcome outcome = RunOutcome::Error;
  try {
    outcome = run_stages(argc, argv, details.options, rep, loading);
  } catch (const std::bad_alloc&) {
    // Everything the run made is gone by now. The loader reports in the status form in
    // every mode, the rest of the run in its mode's form.
    const int status_form = loading || details.options.debug_mode == 1 ? 1 : 0;
    const bool logged = report_out_of_memory(status_form, &console);
    details.out_of_memory_status_only = status_form != 0 && (details.options.debug_mode == 0 || !logged);
    return RunOutcome::Error;
  }
  details.status_only = rep.take_status_only();
  return outcome;
}

RunOutcome assemble_to(int argc, const std::vector<std::string>& argv, TextOut& console) {
  RunDetails details;
  return assemble_to(argc, argv, console, details);
}

int assemble(int argc, const std::vector<std::string>& argv) {
  try {
    TextOut console(stdout);
    assemble_to(argc, argv, console);
  } catch (const std::bad_alloc&) {
    // The console could not be made: the run has not begun, and no mode is known yet
    // but the one the switches tell.
    report_out_of_memory(debug_switch_given(argc, argv) ? 1 : 0, nullptr);
  } catch (const std::exception&) {
    // The host process must survive whatever else might get here.
  }
  return 0;
}

}  // namespace z7
