// The description checker: every problem of an instruction-set description that an
// assembly meets silently or only when the instruction is used, each with its line.
#pragma once

#include <string>
#include <vector>

#include "tool/command_line.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// Reads the text of a description file; returns its findings in line order.
std::vector<Finding> check_description(const std::string& text);

// t7tool check DESCRIPTION: its findings on standard output; status 1 when there is one.
int run_check(Run& run, const Args& args);

}  // namespace z7::tool
