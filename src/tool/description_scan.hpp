// The description file as the loader walks it, with line numbers: where "$INST" stands,
// each instruction line with all its tokens, and whether its block of flag lines ends.
// Reads the text of a description; the loader's InstrDefs come beside it, in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.hpp"

namespace z7::tool {

// A flag line with as many tokens as an instruction line has fields, or more.
struct ScannedFlagLine {
  std::int32_t line = 0;
  std::vector<std::string> tokens;
};

struct ScannedInstruction {
  std::int32_t line = 0;                         // line number of the instruction line, from 1
  std::vector<std::string> tokens;               // every token of the line, beyond the 19th too
  bool block_closed = false;                     // an "$ENDFLAGS" line ended its block
  std::vector<ScannedFlagLine> long_flag_lines;  // of its block, which the loader skips
};

// The fields of an instruction line.
inline constexpr std::size_t kInstructionFields = 19;

struct DescriptionScan {
  bool inst_found = false;
  std::int32_t line_count = 0;  // lines delivered before the loader stopped reading
  std::vector<ScannedInstruction> instructions;
  InstrList instr_list;  // what the loader itself makes of the same text
};

// The loader's walk, step for step: lines up to "$INST", then an instruction line and
// flag lines up to "$ENDFLAGS", until "$ENDINST" or the end of the text.
DescriptionScan scan_description(const std::string& text);

}  // namespace z7::tool
