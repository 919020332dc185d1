// An assembly run in memory for the tool: the five passes of the driver, in its order, on
// a source text, with the console kept in memory, so no file is opened or written. The
// error that stops it is the one z7ari would report, as a finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

struct Assembly {
  LineList all_lines;
  LineList code_lines;
  LineList data_lines;
  SymbolList symbol_list;
  std::optional<Finding> error;  // the report of the error that stopped the run
};

// Passes 1 to 5, then the check that the HEX writer makes of the first 128 code texts.
void assemble_text(const InstrList& instr_list, std::string source, Assembly& run);

// The jumps whose constant is a displacement from the next word: JND, JZD, JCD, JVD,
// JMPD and JSRD.
bool is_jump(std::string_view mnemonic);

// Their constant is a displacement from the next word, two's complement in the `width`
// digits of its field; the target of such a jump at `address`, modulo 64K words.
std::int64_t jump_displacement(std::int64_t value, int width);
std::uint16_t jump_target(std::int64_t address, std::int64_t value, int width);

}  // namespace z7::tool
