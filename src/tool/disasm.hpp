// The disassembler: each word of a HEX image shown as the instruction the description
// decodes it to, in a form that assembles back to the same image.
#pragma once

#include <string>

#include "core/records.hpp"
#include "tool/command_line.hpp"
#include "tool/read_hex.hpp"

namespace z7::tool {

// Reads the instruction set and the image; returns the source text, one line per word
// ("\n" line ends), the trailing zero words folded into one comment line.
std::string disassemble(const InstrList& instr_list, const HexImage& image);

// t7tool disasm DESCRIPTION HEX: the source text on standard output.
int run_disasm(Run& run, const Args& args);

}  // namespace z7::tool
