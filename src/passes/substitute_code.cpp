// Pass 5: encodes every line of code_lines into its code text from the instruction's
// template, and rebuilds the line's text. Reads instr_list; writes the code and text of
// each line of code_lines. Errors: 114..117 (constant out of its field), 119 (an output
// field that names no slot), 105/106. The template language it encodes with, and its
// tables, are in passes/encoding.hpp.
#include <array>
#include <cstdint>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/encoding.hpp"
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

bool fill_constant_slots(std::string_view token, CodeSlots& slots, Reporter& rep, Place at) {
  std::optional<std::int32_t> parsed = parse_constant(token, rep, at);
  if (!parsed) return !rep.failed();  // no number fills nothing: false when its digits were reported
  std::int32_t v = *parsed;
  for (const ConstantField& field : kConstantFields) {
    for (std::size_t start = 0; start <= field.last_start; ++start) {
      if (!slot_is(slots[start], field.placeholder)) continue;
      if (!fits_field(v, field.digits)) {
        rep.report(field.error, at, format_number(v, 16));
        return false;
      }
      encode_field(slots, start, field.digits, v);
      break;
    }
  }
  return true;
}

namespace {

// What the pass carries from line to line: the slots and the code text, which keep their
// storage, and the output slots of the instructions met.
struct Encoding {
  LineBuilder rebuilt;
  std::string code;
  CodeSlots slots;
  CampSlots output_slots;
};

// Fills the slots from the line's template and operands, and rebuilds the line into
// `rebuilt` when `rebuild` is set; `def` becomes the line's instruction. False after a
// report.
bool fill_slots(const InstrList& instr_list, const SourceLine& line, bool rebuild, Encoding& e, const InstrDef*& def,
                Reporter& rep) {
  if (rebuild) e.rebuilt.start(line.text());
  // The slots hold "0" until the mnemonic gives them its template.
  for (std::string& slot : e.slots) slot.assign(1, '0');
  LineTokens t(line.text(), line.shape(), instr_list, rep, line.line_number);
  while (t.next()) {
    if (t.cls == TC_INSTRUCTION) {
      def = t.instruction;
      e.slots[0] = def->Cod1;
      e.slots[1] = def->Cod2;
      e.slots[2] = def->Cod3;
      e.slots[3] = def->Cod4;
    } else if (t.cls == TC_REGISTER) {
      fill_register_slot(t.token, e.slots);
    } else if (t.cls == TC_CONSTANT) {
      if (!fill_constant_slots(t.token, e.slots, rep, t.place())) return false;
    }
    if (rebuild) e.rebuilt.append(t.token, t.cls, t.previous);
  }
  // The tokens ran out, or classifying one reported an error.
  return !rep.failed();
}

// Encodes one code line: its code text, and its text rebuilt unless it is in normal form.
// False after a report, with the line left as it was (its code "0000"). An output field
// that names no slot is reported at the mnemonic, the first token of a code line.
bool encode_line(const InstrList& instr_list, SourceLine& line, Encoding& e, Reporter& rep) {
  const bool rebuild = !line.shape().normal();
  const InstrDef* def = nullptr;
  if (!fill_slots(instr_list, line, rebuild, e, def, rep)) return false;
  if (def != nullptr) {
    e.code.clear();
    if (!append_code_text(e.output_slots.of(*def), e.slots, e.code)) {
      rep.report(ERR_FIELD_NOT_FOUND, Place::stored(line.line_number, 0), "campo[i]");
      return false;
    }
    line.code = e.code;
  }
  if (rebuild) e.rebuilt.finish(line);
  return true;
}

}  // namespace

void substitute_code(const InstrList& instr_list, LineList& code_lines, Reporter& rep) {
  rep.progress("\tSUBSTITUINDO CODIGO...");
  Encoding e;
  for (SourceLine& line : code_lines) {
    encode_line(instr_list, line, e, rep);
    if (!rep.keeps_going()) return;
  }
}

}  // namespace z7
