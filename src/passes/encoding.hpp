// The encoding rules of the passes, which every reader of code words shares: the template
// language of an instruction's code slots (pass 5 encodes with it), and the fixed rules of
// label references and relative jumps (pass 3). t7tool's checker, disassembler,
// explanation, lint and test vectors and the template model read them from here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.hpp"
#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

// ---- The template language ----
//
// Code slots 1 to 4 start as the texts Cod1..Cod4 of the instruction; a slot text is
// copied to the code text as it stands unless it is one of these placeholders, which the
// operands of the line fill, left to right:
//   "-1"   the next register operand, one hexadecimal digit (R0..R15 -> 0..F);
//   "-4"   a constant of 4 bits, in this slot (searched in slots 1..4);
//   "-8"   a constant of 8 bits, this slot and the next (searched in slots 1..3);
//   "-12"  a constant of 12 bits, this slot and the next two (slots 1..2);
//   "-16"  a constant of 16 bits, all four slots (slot 1 only).
// A constant fills the first free field of each kind; a field of N bits takes values
// from -2^(N-1) to 2^N - 1, negative values as their N-bit two's complement, and a
// constant beyond them is error 114 to 117 (the field's). The code text is then the slots
// named by camp1..camp4 (looked up among ord1..ord4), in order; a name that is none of
// them is error 119. A slot left unfilled stays as its text: the code word is then no
// four hexadecimal digits, which the HEX image refuses.

using CodeSlots = std::array<std::string, 4>;

inline constexpr std::string_view kRegisterPlaceholder = "-1";

struct ConstantField {
  std::string_view placeholder;
  std::size_t digits;      // hexadecimal digits the field spans, from its own slot on
  std::size_t last_start;  // last slot index (0..3) where the field may begin
  int error;               // raised for a constant out of the field's range
};

// In the order pass 5 fills them: a constant fills the first free field of each kind.
inline constexpr std::array<ConstantField, 4> kConstantFields{{
    {"-4", 1, 3, ERR_RANGE_4},
    {"-8", 2, 2, ERR_RANGE_8},
    {"-12", 3, 1, ERR_RANGE_12},
    {"-16", 4, 0, ERR_RANGE_16},
}};

// The values a constant field of `digits` hexadecimal digits takes: from -2^(N-1) to
// 2^N - 1 for N bits, negative values as their N-bit two's complement.
inline constexpr std::int64_t field_min(std::size_t digits) { return -(std::int64_t{1} << (4 * digits - 1)); }
inline constexpr std::int64_t field_max(std::size_t digits) { return (std::int64_t{1} << (4 * digits)) - 1; }

// The field of a constant placeholder, or null for any other text.
const ConstantField* constant_field(std::string_view placeholder);
// True for a placeholder that an operand can fill in slot `slot` (0..3): "-1" in any slot,
// a constant field in the slots it may start in.
bool is_fillable_placeholder(std::string_view text, std::size_t slot);

// A register operand fills the first "-1" slot left; any other token fills nothing.
void fill_register_slot(std::string_view token, CodeSlots& slots);
// A constant operand fills the first free field of each kind. False after the report of
// a constant out of a field's range, or of its invalid digits, at `at`.
bool fill_constant_slots(std::string_view token, CodeSlots& slots, Reporter& rep, Place at);

// The slots (0..3) that camp1..camp4 name, in output order: find_slot, -1 for a name that
// is none of ord1..ord4.
std::array<int, 4> camp_slots(const InstrDef& def);
// Appends the texts of the slots that `named` lists, in order, to `code`; false, with
// `code` cut short, at the first entry that names no slot (error 119). Inline: pass 5
// runs it for every code line.
inline bool append_code_text(const std::array<int, 4>& named, const CodeSlots& slots, std::string& code) {
  for (int slot : named) {
    if (slot < 0) return false;
    const std::string& text = slots[static_cast<std::size_t>(slot)];
    if (text.size() == 1) {
      code.push_back(text[0]);
    } else {
      code += text;
    }
  }
  return true;
}

// ---- Label references and relative jumps ----

// How pass 3 takes the digits of a label reference from the symbol's four-digit text: the
// whole word, its low or high byte (LDL, LDH), or the displacement of a relative jump
// (JND, JZD, JCD, JVD, JMPD, JSRD), written in three digits. Every other mnemonic takes
// the whole word.
enum class RefRule { Word, LowByte, HighByte, Displacement };
struct MnemonicRule {
  std::string_view mnemonic;
  RefRule rule;
};
// The only mnemonics with fixed meaning: every other instruction takes the whole word.
inline constexpr std::array<MnemonicRule, 8> kReferenceRules{{
    {"LDL", RefRule::LowByte},
    {"LDH", RefRule::HighByte},
    {"JND", RefRule::Displacement},
    {"JZD", RefRule::Displacement},
    {"JCD", RefRule::Displacement},
    {"JVD", RefRule::Displacement},
    {"JMPD", RefRule::Displacement},
    {"JSRD", RefRule::Displacement},
}};
// Inline: pass 3 asks it for every name it replaces.
inline RefRule reference_rule(std::string_view mnemonic) {
  for (const MnemonicRule& r : kReferenceRules) {
    if (r.mnemonic == mnemonic) return r.rule;
  }
  return RefRule::Word;
}
inline bool is_relative_jump(std::string_view mnemonic) { return reference_rule(mnemonic) == RefRule::Displacement; }
// The displacement of a relative jump at `here` to `target`: target - here - 1 in 16-bit
// address arithmetic, as a signed number.
std::int32_t jump_displacement(std::int32_t target, std::int32_t here);
// The displacements a label reference of a relative jump may give; beyond them pass 3
// reports error 116 with the displacement.
inline constexpr std::int32_t kMinJumpDisplacement = -2048;
inline constexpr std::int32_t kMaxJumpDisplacement = 2047;
// Appends the three digits that pass 3 writes for a displacement within them (its
// 12-bit two's complement): the replacement is "#" + these digits + "H".
inline void append_displacement_digits(std::int32_t d, std::string& text) { text.append(hex_text(d, 4), 1); }
// The other way round: where a jump at `here` with that displacement lands, modulo 64K words.
std::uint16_t jump_target(std::int64_t here, std::int64_t displacement);
// The displacement that a relative jump's constant stands for: the two's complement of
// the `width` digits of its field.
std::int64_t field_displacement(std::int64_t value, int width);

}  // namespace z7
