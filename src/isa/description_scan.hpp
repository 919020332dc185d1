// The description file as the loader walks it, with line numbers: the preamble above
// "$INST", each instruction line with all its tokens and the flag lines of its block, and
// whether the block ends. Reads the text of a description; the loader's InstrDefs come
// beside it, in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.hpp"

namespace z7 {

// A line that the loader skips (preamble or flag line), as read, with its number from 1.
struct TextLine {
  std::int32_t line = 0;
  std::string text;
};

struct ScannedInstruction {
  std::int32_t line = 0;             // line number of the instruction line, from 1
  std::vector<std::string> tokens;   // every token of the line, beyond the 19th too
  std::vector<TextLine> flag_lines;  // the lines between it and its "$ENDFLAGS"
  bool block_closed = false;         // an "$ENDFLAGS" line ended its block
  // How many of the flag lines come before the first with the shape of an instruction line
  // (looks_like_instruction): after a forgotten "$ENDFLAGS" the lines from there on are
  // the next instruction's, which the loader skips with them.
  std::size_t own_flag_lines = 0;
};

struct DescriptionScan {
  bool inst_found = false;
  std::int32_t line_count = 0;     // lines delivered before the loader stopped reading
  std::vector<TextLine> preamble;  // the lines above the "$INST" line
  std::vector<ScannedInstruction> instructions;
  InstrList instr_list;  // what the loader itself makes of the same text
};

// Every token of a line of the description, as the loader's text layer splits it.
std::vector<std::string> line_tokens(const std::string& line);

// A whole number as an integer field is written: decimal digits after an optional sign.
bool is_integer_text(std::string_view token);

// The shape of an instruction line: 19 fields at least, an upper-case name, then numbers in
// Reg, Const, Label, Palvras and Clock (fields 3 to 7). No flag line of a description that
// is right has it.
bool looks_like_instruction(const std::vector<std::string>& tokens);

// The loader's walk, step for step: lines up to "$INST", then an instruction line and
// flag lines up to "$ENDFLAGS", until "$ENDINST" or the end of the text.
DescriptionScan scan_description(const std::string& text);

}  // namespace z7
