// The five passes of one assembly in their order, with the check of the error flag after
// each: reads the instruction list and the source, writes the lists of an Assembly. Used
// by the driver and by every tool that assembles.
#include "passes/passes.hpp"

namespace z7 {

void run_passes(const InstrList& instr_list, SourceInput source, Assembly& run, Reporter& rep) {
  preprocess(std::move(source), instr_list, run.all_lines, run.symbol_list, run.marks, rep);
  if (rep.failed()) return;
  substitute_pseudo_memory(instr_list, run.all_lines, run.symbol_list, rep);
  if (rep.failed()) return;
  substitute_labels(instr_list, run.all_lines, run.code_lines, run.data_lines, run.symbol_list, rep);
  if (rep.failed()) return;
  substitute_memory(instr_list, run.data_lines, run.symbol_list, rep);
  if (rep.failed()) return;
  substitute_code(instr_list, run.code_lines, rep);
}

}  // namespace z7
