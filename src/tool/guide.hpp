// What the editors show of a source's words when asked (hover): for a mnemonic, what the
// description says of it (its form with each constant's range, its counts, its code word
// digit by digit, the free lines of its block: flags and effects); for any other word, one
// line of the students' guide. The page and the language server both take their texts from
// here. Texts are UTF-8, with accents, as the page and the editors show them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_shape.hpp"
#include "core/records.hpp"
#include "isa/description_scan.hpp"

namespace z7::tool {

struct InstructionHelp {
  std::string form;                // "Forma: ADDI Ra (R0 a R15), #k (4 bits: de -8 a 15)"
  std::string counts;              // "1 registrador, 1 constante; 1 palavra, 1 ciclo"
  std::string code;                // "Código: 4 r1 0 k1 — dígito 1 = 4; ..."
  std::vector<std::string> notes;  // the block's free lines, trimmed
  std::string where;               // "Definida na linha 12 da descrição."
};

InstructionHelp instruction_help(const InstrDef& def, const ScannedInstruction& scanned);

// The guide's line for a word of class `cls` that is not a mnemonic (`text` as the
// assembler reads it, upper case; `value` a constant's), or "" when the guide has none.
std::string guide_line(TokenClass cls, std::string_view text, std::int32_t value);

}  // namespace z7::tool
