// An assembly run in memory for the tool: the core's passes on a source text, with the
// console kept in memory, so no file is opened or written. The error that stops it is the
// one z7ari would report, as a finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "passes/passes.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// Passes 1 to 5, then the HEX writer's check of the first 128 code texts, on `run`; the
// report of the error that stopped it, as a finding, or nothing after a run without error.
std::optional<Finding> assemble_text(const InstrList& instr_list, std::string source, Assembly& run);

// A report as one finding: its line, and the message with the report's text after it.
Finding finding_of(const Report& report);

}  // namespace z7::tool
