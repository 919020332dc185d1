// Pass 5: encodes every line of code_lines into its code text from the instruction's
// template, and rebuilds the line's text. Reads instr_list; writes the code and text of
// each line of code_lines. Errors: 114..117 (constant out of its field), 119 (an output
// field that names no slot), 105/106.
//
// The template language. Code slots 1 to 4 start as the texts Cod1..Cod4 of the
// instruction; a slot text is copied to the code text as it stands unless it is one of
// these placeholders, which the operands of the line fill, left to right:
//   "-1"   the next register operand, one hexadecimal digit (R0..R15 -> 0..F);
//   "-4"   a constant of 4 bits, in this slot (searched in slots 1..4);
//   "-8"   a constant of 8 bits, this slot and the next (searched in slots 1..3);
//   "-12"  a constant of 12 bits, this slot and the next two (slots 1..2);
//   "-16"  a constant of 16 bits, all four slots (slot 1 only).
// A constant fills the first free field of each kind; a field of N bits takes values
// from -2^(N-1) to 2^N - 1, negative values as their N-bit two's complement. The code
// text is then the slots named by camp1..camp4 (looked up among ord1..ord4), in order.
// The placeholders and fields are the tables kRegisterPlaceholder and kConstantFields of
// passes.hpp, which t7tool's checker, disassembler and explanation read too.
#include <array>
#include <cstdint>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/passes.hpp"

namespace z7 {

namespace {

// Exact comparison of a slot text with a placeholder; slots are one to three characters.
bool slot_is(const std::string& slot, std::string_view placeholder) {
  return slot.size() == placeholder.size() &&
         std::char_traits<char>::compare(slot.data(), placeholder.data(), slot.size()) == 0;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool fits_field(std::int32_t v, std::size_t digits) { return v >= field_min(digits) && v <= field_max(digits); }

// Writes v as `digits` hexadecimal digits, one per slot from `start`, most significant first.
void encode_field(CodeSlots& slots, std::size_t start, std::size_t digits, std::int32_t v) {
  std::uint32_t pattern = static_cast<std::uint32_t>(v);
  for (std::size_t i = 0; i < digits; ++i) {
    std::uint32_t shift = static_cast<std::uint32_t>(4 * (digits - 1 - i));
    slots[start + i].assign(1, kHexDigits[(pattern >> shift) & 0xF]);
  }
}

// The slots that camp1..camp4 of an instruction name (find_slot; -1 for a name that is
// none of ord1..ord4). Code lines use a few instructions many times, so the answers are
// kept for the length of the pass in a small table addressed by the record's address:
// the records of instr_list do not move while the pass runs.
class CampSlots {
 public:
  const std::array<int, 4>& of(const InstrDef& def) {
    Entry& e = entries_[(reinterpret_cast<std::uintptr_t>(&def) / sizeof(InstrDef)) % entries_.size()];
    if (e.def != &def) {
      e.def = &def;
      e.slots = camp_slots(def);
    }
    return e.slots;
  }

 private:
  struct Entry {
    const InstrDef* def = nullptr;
    std::array<int, 4> slots{};
  };
  std::array<Entry, 64> entries_{};
};

}  // namespace

const ConstantField* constant_field(std::string_view placeholder) {
  for (const ConstantField& field : kConstantFields) {
    if (field.placeholder == placeholder) return &field;
  }
  return nullptr;
}

bool is_fillable_placeholder(std::string_view text, std::size_t slot) {
  if (slot > 3) return false;
  if (text == kRegisterPlaceholder) return true;
  const ConstantField* field = constant_field(text);
  return field != nullptr && slot <= field->last_start;
}

std::array<int, 4> camp_slots(const InstrDef& def) {
  return {find_slot(def, def.camp1), find_slot(def, def.camp2), find_slot(def, def.camp3), find_slot(def, def.camp4)};
}

void fill_register_slot(std::string_view token, CodeSlots& slots) {
  int n = register_number(token);
  if (n < 0) return;
  for (std::string& slot : slots) {
    if (slot_is(slot, kRegisterPlaceholder)) {
      slot.assign(1, kHexDigits[n]);
      return;
    }
  }
}

void fill_constant_slots(std::string_view token, CodeSlots& slots, Reporter& rep, std::int32_t line) {
  std::optional<std::int32_t> parsed = parse_constant(token, rep, line);
  if (!parsed) return;
  std::int32_t v = *parsed;
  for (const ConstantField& field : kConstantFields) {
    for (std::size_t start = 0; start <= field.last_start; ++start) {
      if (!slot_is(slots[start], field.placeholder)) continue;
      if (!fits_field(v, field.digits)) return rep.report(field.error, line, format_number(v, 16));
      encode_field(slots, start, field.digits, v);
      break;
    }
  }
  rep.error_flag = 0;
}

void substitute_code(const InstrList& instr_list, LineList& code_lines, Reporter& rep) {
  rep.progress("\tSUBSTITUINDO CODIGO...");
  LineBuilder rebuilt;
  std::string code;
  CodeSlots slots;
  CampSlots cached_camp_slots;
  for (SourceLine& line : code_lines) {
    const LineShape shape = line.shape();
    // A line in normal form stays as it is; any other is rebuilt.
    const bool rebuild = !shape.normal();
    if (rebuild) rebuilt.start(line.text());
    const InstrDef* def = nullptr;
    // The slots hold "0" until the mnemonic gives them its template.
    for (std::string& slot : slots) slot.assign(1, '0');
    LineTokens t(line.text(), shape, instr_list, rep, line.line_number);
    while (t.next()) {
      if (t.cls == TC_INSTRUCTION) {
        def = t.instruction;
        slots[0] = def->Cod1;
        slots[1] = def->Cod2;
        slots[2] = def->Cod3;
        slots[3] = def->Cod4;
      } else if (t.cls == TC_REGISTER) {
        fill_register_slot(t.token, slots);
      } else if (t.cls == TC_CONSTANT) {
        fill_constant_slots(t.token, slots, rep, line.line_number);
        if (rep.failed()) [[unlikely]]
          break;
      }
      if (rebuild) rebuilt.append(t.token, t.cls, t.previous);
    }
    if (rep.failed()) [[unlikely]] {
      // A reporter that records goes on with the next line; this one keeps its code "0000".
      if (!rep.resume(-1, token_index(line.text(), t.token))) return;
      continue;
    }
    if (def != nullptr) {
      code.clear();
      if (!append_code_text(cached_camp_slots.of(*def), slots, code)) {
        rep.report(ERR_FIELD_NOT_FOUND, line.line_number, "campo[i]");
        if (!rep.resume(-1, 0)) return;  // about the mnemonic, the first token of a code line
        continue;
      }
      line.code = code;
    }
    if (rebuild) rebuilt.finish(line);
  }
  rep.error_flag = 0;
}

}  // namespace z7
