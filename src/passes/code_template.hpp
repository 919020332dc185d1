// An instruction's template digit by digit: which digits of its code word are literal and
// which operand fills each other one, found by replaying pass 5's filling with symbolic
// operands. Reads an InstrDef; the checker, disassembler, explanation and simulator read the model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records.hpp"

namespace z7 {

// What a code slot holds once a line's operands are in.
struct SlotContent {
  enum class Kind { Literal, Register, Constant, Marker };
  Kind kind = Kind::Literal;
  std::string text;  // Literal: the slot text as written; Marker: the placeholder left unfilled
  int operand = 0;   // Register: index among the line's registers; Constant: among its constants
  int nibble = 0;    // Constant: which hexadecimal digit of the value, 0 the least significant
};

// The widest operand counts a decoded line is given; a definition asking for more is no
// instruction anybody writes, and is left alone.
inline constexpr std::int32_t kMaxOperands = 16;

struct CodeTemplate {
  const InstrDef* def = nullptr;
  std::array<SlotContent, 4> slots;  // slots 1 to 4 after a line with Reg registers and Const constants
  std::array<int, 4> output_slot{};  // the slot that camp1..camp4 names (find_slot), -1 when none
  int register_markers = 0;          // "-1" slots of the template
  int registers_landed = 0;          // registers that find a "-1" slot
  // The widths in digits of the fields that each constant fills, for the constants that
  // fill at least one; a constant fills one field of each kind, the first free one.
  std::vector<std::vector<int>> constant_fields;
  // Set by model_template: whether the words can be decoded (see is_decodable), and the
  // literal digits of the word as a mask and their values, for a quick first test.
  bool decodable = false;
  std::uint16_t literal_mask = 0;
  std::uint16_t literal_value = 0;
};

CodeTemplate model_template(const InstrDef& def);

// True for an instruction that a source line can name: the first definition of its
// mnemonic, spelled in upper case (sources are uppercased) and not read as a comment.
bool is_reachable(const InstrList& instr_list, const InstrDef& def);

// The content of digit i (0..3) of the code word, or null when its camp names no slot.
const SlotContent* output_digit(const CodeTemplate& t, int i);

// The digits (1..4, in output order) that hold an operand: the register or constant of
// that index, or every literal digit. Only for a template whose camps all name a slot.
std::vector<int> positions_of(const CodeTemplate& t, SlotContent::Kind kind, int operand);
// Digit positions 1..4 as "digito 2", "digitos 3-4" or "digitos 1, 3-4".
std::string positions_text(const std::vector<int>& positions);

// The code text the template gives, with "0" for every operand digit; empty when a camp
// names no slot (the assembly stops there with error 119).
std::string code_text(const CodeTemplate& t);

// True when every digit of the code word is one hexadecimal digit and the operand counts
// are within reach: the words of such a template can be decoded.
bool is_decodable(const CodeTemplate& t);

// Placeholders that the line's operands leave unfilled: "-1" slots, or constant fields.
int unfilled_register_markers(const CodeTemplate& t);
int unfilled_constant_markers(const CodeTemplate& t);

// The operands a code word decodes to under a template: Reg register numbers and Const
// constant values, in the order a source line writes them (registers first).
struct DecodedWord {
  std::vector<int> registers;
  std::vector<std::int32_t> constants;
};

// The operands that make the template give `word`, or nothing when its literal digits
// differ, when one operand would need two different digits, or when no value of a
// constant fits all its fields. Operand digits that the word does not show are 0.
std::optional<DecodedWord> decode_word(const CodeTemplate& t, std::uint16_t word);

// The same test without building the operands: true when the template can give `word`.
bool gives_word(const CodeTemplate& t, std::uint16_t word);

// The widest field of constant j in digits, 0 when it fills none.
int constant_width(const CodeTemplate& t, int j);

// "#" + the value in the digits of its widest field + "H" ("#0FH", "#FFAH"); a negative
// value as its 32-bit pattern, which reads back as the same number.
std::string constant_token(const CodeTemplate& t, int j, std::int32_t value);

// The line in normal form: "LDL R1,#0FH".
std::string instruction_text(const CodeTemplate& t, const DecodedWord& d);

// Which instruction a code word is, for every reader of code words (the disassembler, the
// simulator): the first template, in file order, among the reachable and decodable ones,
// whose model gives the word and whose decoded line, encoded again with pass 5's filling
// of the code slots, spells the word. The list must outlive the decoder and stay as it is.
class WordDecoder {
 public:
  explicit WordDecoder(const InstrList& instr_list);

  struct Match {
    std::size_t index = 0;  // among templates()
    DecodedWord operands;
  };
  // The first match at index `from` or after it, or nothing.
  std::optional<Match> decode(std::uint16_t word, std::size_t from = 0) const;
  const std::vector<CodeTemplate>& templates() const { return templates_; }

 private:
  const InstrList* instr_list_;
  std::vector<CodeTemplate> templates_;
};

}  // namespace z7
