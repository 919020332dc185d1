// The five assembly passes and the run of all five. Pass 1 reads the source into all_lines
// and symbol_list; passes 2 and 3 replace label references by constants and split the lines
// into code_lines and data_lines; pass 4 makes the memory words; pass 5 encodes the code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/numbers.hpp"
#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

// One flag per section directive: ".CODE", ".ENDCODE", ".DATA", ".ENDDATA".
struct SectionMarks {
  int code = 0;
  int endcode = 0;
  int data = 0;
  int enddata = 0;
};

void reset_section_marks(SectionMarks& marks);

// What the passes of one assembly build, beside the instruction list they read: every
// stored line, the code and data lines split from them, the symbols (labels and memory
// words) and the section marks of pass 1.
struct Assembly {
  LineList all_lines;
  LineList code_lines;
  LineList data_lines;
  SymbolList symbol_list;
  SectionMarks marks;
};

// Where pass 1 reads the source: a file, opened through the reporter when the pass begins
// (a failure to open it is the pass's error), or a text held in memory.
struct SourceInput {
  bool in_memory = false;
  std::string name;     // the file's name
  std::string content;  // the text, when in memory

  static SourceInput file(std::string name) { return SourceInput{false, std::move(name), std::string()}; }
  static SourceInput text(std::string content) { return SourceInput{true, std::string(), std::move(content)}; }
};

// Passes 1 to 5 in order, each checked before the next begins: stops after the first pass
// that reports an error, leaving the lists as that pass left them.
void run_passes(const InstrList& instr_list, SourceInput source, Assembly& run, Reporter& rep);

// Pass 1.
// The source's own folding before a line is tokenized: the letters "a".."z" become
// upper case, every other byte stays.
void uppercase_source(std::string& line);

void preprocess(SourceInput source, const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                SectionMarks& marks, Reporter& rep);

// Pass 2.
void substitute_pseudo_memory(const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list, Reporter& rep);

// Pass 3.
void substitute_labels(const InstrList& instr_list, LineList& all_lines, LineList& code_lines, LineList& data_lines,
                       SymbolList& symbol_list, Reporter& rep);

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

// Pass 4.
void substitute_memory(const InstrList& instr_list, const LineList& data_lines, SymbolList& symbol_list, Reporter& rep);
// The memory word of a DB operand at `word_address`; false after a report at `at`.
bool add_memory_word(SymbolList& symbol_list, std::string_view token, std::int64_t word_address, Reporter& rep,
                     Place at);

// Pass 5, and the template language it encodes with (explained at the top of
// substitute_code.cpp): the placeholders an operand fills, the constant fields with the
// slots they may start in and their range errors, and the code text put together from
// the slots that camp1..camp4 name.
using CodeSlots = std::array<std::string, 4>;
void substitute_code(const InstrList& instr_list, LineList& code_lines, Reporter& rep);
void fill_register_slot(std::string_view token, CodeSlots& slots);
// False after the report of a constant out of its field's range, at `at`.
bool fill_constant_slots(std::string_view token, CodeSlots& slots, Reporter& rep, Place at);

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

// A memory word holds a 16-bit value, signed or unsigned.
inline bool fits_word(std::int32_t value) { return value >= -32768 && value <= 65535; }

// An address as four hexadecimal digits: word addresses wrap modulo 0x10000.
std::string address_text(std::int64_t address);

}  // namespace z7
