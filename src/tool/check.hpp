// The description checker: every problem of an instruction-set description that an
// assembly meets silently or only when the instruction is used, each with its line.
#pragma once

#include <string>
#include <vector>

#include "tool/findings.hpp"

namespace z7::tool {

// Reads the text of a description file; returns its findings in line order.
std::vector<Finding> check_description(const std::string& text);

}  // namespace z7::tool
