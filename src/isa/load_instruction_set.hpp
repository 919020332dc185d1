// The instruction-set description loader and the slot-name lookup of a definition.
#pragma once

#include <string>
#include <string_view>

#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

// Appends one InstrDef per instruction line of the description file to `instr_list`.
// The only error is a file that cannot be opened, always reported into debug.inf.
void load_instruction_set(InstrList& instr_list, Reporter& rep, const std::string& name);

// The same, from text already in memory (no file, no error).
void load_instruction_set_text(InstrList& instr_list, std::string text);

// Index 0..3 of the first of ord1..ord4 equal to `name`, or -1.
int find_slot(const InstrDef& def, std::string_view name);

}  // namespace z7
