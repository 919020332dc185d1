// The explained listing: a program assembled as z7ari does, and for each code line its
// address, code word and text, which operand went into which digit, the literal digits of
// the template, and for a jump its displacement and target.
#pragma once

#include <optional>
#include <string>

#include "core/records.hpp"
#include "tool/command_line.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

struct Explanation {
  std::string text;              // "\n" line ends; empty when the assembly stopped
  std::optional<Finding> error;  // the error z7ari would report for the source
};

// Reads the instruction set and the source text.
Explanation explain_program(const InstrList& instr_list, const std::string& source);

// t7tool explain DESCRIPTION SOURCE: the explanation on standard output, or the error that
// stops the assembly on standard error with status 1.
int run_explain(Run& run, const Args& args);

}  // namespace z7::tool
