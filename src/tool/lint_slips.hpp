// The slips beginners make in a token, which lint's ajuda names with the text to write
// instead: a comment begun with "//", "--" or "#", a ";" glued to a word, hexadecimal
// written 0x1F or $1F, a constant without "#", a register past R15; and the form of an
// instruction as a line writes it. Reads tokens of a source line and an instruction.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_shape.hpp"
#include "core/records.hpp"

namespace z7::tool {

// One token of a source line: where it starts, its text (upper-cased, as the assembler
// reads it) and its class, and the class of the token before it.
struct SourceToken {
  std::size_t offset = 0;
  std::string_view text;
  TokenClass cls = TC_NAME;
  TokenClass previous = TC_LINE_START;
};

enum class SlipKind { CommentMarker, GluedComment, HexNotation, BinaryNotation, MissingHash, RegisterRange };

struct Slip {
  SlipKind kind = SlipKind::MissingHash;
  std::size_t token = 0;  // its index among the line's tokens
  // The bytes [from, to) of the line as read (a comment marker: the marker alone), and
  // what to write there instead.
  std::size_t from = 0;
  std::size_t to = 0;
  std::string replacement;
  // Whether the replacement is what to write: a register past R15 is tried as R15 to see
  // whether the rest of the line passes, but no register is sure to be the one meant.
  bool sure = true;
  std::string help;  // what to write instead, the mended text named
};

// The slip of token `i` of the line `raw` (as read, in the student's case), if it is one.
std::optional<Slip> slip_of(const std::vector<SourceToken>& tokens, std::size_t i, std::string_view raw);

// `raw` with the slips mended; they stand in token order and do not overlap.
std::string mended(std::string_view raw, const std::vector<Slip>& slips);

// The instruction with its operands as a line writes them: "ADDI Rn, #K", "JZD ROTULO",
// "NOP".
std::string instruction_operands(const InstrDef& def);

// How a line writes the instruction: "ADDI Rn, #K, com K de -8 a 15; rotulo nao
// aceito", "JZD ROTULO", "NOP, sem operandos". With `reads`, per constant, the values its
// instruction reads in the field when the effect says ("de 0 a 15", or empty): "com K de
// -8 a 15 (ADDI le de 0 a 15)".
std::string instruction_form(const InstrDef& def, const std::vector<std::string>& reads = {});

// The values constant `j` of the instruction may take, from its fields (field_min and
// field_max of each); false when it fills no field.
bool constant_range(const InstrDef& def, int j, std::int64_t& low, std::int64_t& high);

}  // namespace z7::tool
