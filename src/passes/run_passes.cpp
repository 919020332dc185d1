// The five passes of one assembly in their order, with the check of the error flag after
// each: reads the instruction list and the source, writes the lists of an Assembly. Used
// by the driver and by every tool that assembles.
#include "passes/passes.hpp"

#include "core/text.hpp"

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

std::int32_t token_index(std::string_view text, std::string_view token) {
  std::int32_t index = 0;
  std::size_t position = 0;
  for (std::string_view t = next_token(text, position); !t.empty(); t = next_token(text, position)) {
    if (t.data() >= token.data()) break;
    ++index;
  }
  return index;
}

}  // namespace z7
