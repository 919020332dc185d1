// check's findings on the effect lines: their own problems, the instructions a word can
// decode to that state no effect, and the places where an effect reads its template other
// than the assembler fills it.
#pragma once

#include <vector>

#include "isa/description_scan.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// Appends the findings of the effect lines of `scan` to `findings`: the errors and
// warnings of the notation; once any instruction states its effect, each instruction a
// word can decode to that states none; and, per instruction, each read of its slots that
// is not what its template holds: slots joined (KH:KL) or one slot that is not one
// constant's field, whole and in order; sext(FIELD, N) with N not the field's width; a jump
// relative to PC whose field the assembler fills with an absolute address (its name is
// not one of the six relative jumps), or one of the six whose effect jumps to its field as
// an address.
void check_effects(const DescriptionScan& scan, std::vector<Finding>& findings);

}  // namespace z7::tool
