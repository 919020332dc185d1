// The explained listing: a program assembled as z7ari does, and for each code line its
// address, code word and text, which operand went into which digit, the literal digits of
// the template, and for a jump its displacement and target.
#pragma once

#include <optional>
#include <string>

#include "core/records.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

struct Explanation {
  std::string text;              // "\n" line ends; empty when the assembly stopped
  std::optional<Finding> error;  // the error z7ari would report for the source
};

// Reads the instruction set and the source text.
Explanation explain_program(const InstrList& instr_list, const std::string& source);

}  // namespace z7::tool
