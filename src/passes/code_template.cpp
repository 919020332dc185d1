// Replays pass 5's filling of the code slots with symbolic operands (register k, digit p
// of constant j) to learn where each operand lands, and decodes code words with it.
// Reads an InstrDef; writes a CodeTemplate, decoded operands and their source text.
#include "passes/code_template.hpp"

#include <algorithm>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/encoding.hpp"

namespace z7 {

namespace {

using Kind = SlotContent::Kind;

bool is_marker(const SlotContent& s, std::string_view marker) { return s.kind == Kind::Marker && s.text == marker; }

void fill_registers(CodeTemplate& t, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k) {
    SlotContent* free_slot = nullptr;
    for (SlotContent& s : t.slots) {
      if (is_marker(s, kRegisterPlaceholder)) {
        free_slot = &s;
        break;
      }
    }
    if (free_slot == nullptr) return;  // the further registers land nowhere
    *free_slot = SlotContent{Kind::Register, "", static_cast<int>(k), 0};
    ++t.registers_landed;
  }
}

void fill_constants(CodeTemplate& t, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) {
    std::vector<int> widths;
    for (const ConstantField& f : kConstantFields) {
      const int digits = static_cast<int>(f.digits);
      for (std::size_t start = 0; start <= f.last_start; ++start) {
        if (!is_marker(t.slots[start], f.placeholder)) continue;
        for (int i = 0; i < digits; ++i) {
          t.slots[start + static_cast<std::size_t>(i)] =
              SlotContent{Kind::Constant, "", static_cast<int>(j), digits - 1 - i};
        }
        widths.push_back(digits);
        break;
      }
    }
    // A constant that finds no field changes nothing, so neither will the ones after it.
    if (widths.empty()) return;
    t.constant_fields.push_back(std::move(widths));
  }
}

}  // namespace

CodeTemplate model_template(const InstrDef& def) {
  CodeTemplate t;
  t.def = &def;
  const std::array<const std::string*, 4> cod{&def.Cod1, &def.Cod2, &def.Cod3, &def.Cod4};
  for (int s = 0; s < 4; ++s) {
    const std::string& text = *cod[static_cast<std::size_t>(s)];
    bool marker = is_fillable_placeholder(text, static_cast<std::size_t>(s));
    t.slots[static_cast<std::size_t>(s)] = SlotContent{marker ? Kind::Marker : Kind::Literal, text, 0, 0};
    if (text == kRegisterPlaceholder) ++t.register_markers;
  }
  // A source line writes its registers before its constants, so they are filled first.
  fill_registers(t, def.Reg);
  fill_constants(t, def.Const);
  t.output_slot = camp_slots(def);

  t.decodable = def.Reg >= 0 && def.Reg <= kMaxOperands && def.Const >= 0 && def.Const <= kMaxOperands;
  for (int i = 0; i < 4 && t.decodable; ++i) {
    const SlotContent* s = output_digit(t, i);
    if (s == nullptr || s->kind == Kind::Marker) {
      t.decodable = false;
    } else if (s->kind == Kind::Literal) {
      int digit = s->text.size() == 1 ? hex_digit_value(s->text[0]) : -1;
      t.decodable = digit >= 0;
      int shift = 12 - 4 * i;
      t.literal_mask = static_cast<std::uint16_t>(t.literal_mask | (0xF << shift));
      t.literal_value = static_cast<std::uint16_t>(t.literal_value | (std::max(digit, 0) << shift));
    }
  }
  return t;
}

bool is_reachable(const InstrList& instr_list, const InstrDef& def) {
  if (def.Nome.empty() || def.Nome.front() == ';') return false;
  for (char c : def.Nome) {
    if (c >= 'a' && c <= 'z') return false;
  }
  return instr_list.find_instr(def.Nome) == &def;
}

const SlotContent* output_digit(const CodeTemplate& t, int i) {
  int slot = t.output_slot[static_cast<std::size_t>(i)];
  return slot < 0 ? nullptr : &t.slots[static_cast<std::size_t>(slot)];
}

std::vector<int> positions_of(const CodeTemplate& t, Kind kind, int operand) {
  std::vector<int> positions;
  for (int i = 0; i < 4; ++i) {
    const SlotContent* s = output_digit(t, i);
    if (s->kind == kind && (kind == Kind::Literal || s->operand == operand)) positions.push_back(i + 1);
  }
  return positions;
}

std::string positions_text(const std::vector<int>& positions) {
  if (positions.empty()) return "nenhum digito";
  std::string runs;
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    if (!runs.empty()) runs += ", ";
    runs += std::to_string(positions[i]);
    if (j > i) runs += "-" + std::to_string(positions[j]);
    i = j + 1;
  }
  return (positions.size() == 1 ? "digito " : "digitos ") + runs;
}

std::string code_text(const CodeTemplate& t) {
  // Pass 5's own putting together, from the slots as a line's operands leave them, with
  // every operand digit 0.
  CodeSlots slots;
  for (std::size_t s = 0; s < slots.size(); ++s) {
    const SlotContent& c = t.slots[s];
    slots[s] = (c.kind == Kind::Register || c.kind == Kind::Constant) ? std::string("0") : c.text;
  }
  std::string code;
  if (!append_code_text(t.output_slot, slots, code)) return std::string();
  return code;
}

int unfilled_register_markers(const CodeTemplate& t) {
  int n = 0;
  for (const SlotContent& s : t.slots) n += is_marker(s, "-1") ? 1 : 0;
  return n;
}

int unfilled_constant_markers(const CodeTemplate& t) {
  int n = 0;
  for (const SlotContent& s : t.slots) n += (s.kind == Kind::Marker && s.text != "-1") ? 1 : 0;
  return n;
}

bool is_decodable(const CodeTemplate& t) { return t.decodable; }

int constant_width(const CodeTemplate& t, int j) {
  if (j < 0 || static_cast<std::size_t>(j) >= t.constant_fields.size()) return 0;
  int widest = 0;
  for (int w : t.constant_fields[static_cast<std::size_t>(j)]) widest = std::max(widest, w);
  return widest;
}

namespace {

// The digits that a word gives each operand: -1 where the word shows none. At most four
// registers and four constants land, one digit slot each at least.
struct OperandDigits {
  std::array<int, 4> registers;
  std::array<std::array<int, 4>, 4> nibbles;
};

bool read_digits(const CodeTemplate& t, std::uint16_t word, OperandDigits& d) {
  if (!t.decodable || (word & t.literal_mask) != t.literal_value) return false;
  d.registers.fill(-1);
  for (std::array<int, 4>& n : d.nibbles) n.fill(-1);
  auto take = [](int& known, int digit) {
    if (known < 0) known = digit;
    return known == digit;
  };
  for (int i = 0; i < 4; ++i) {
    const SlotContent& s = *output_digit(t, i);
    int digit = (word >> (12 - 4 * i)) & 0xF;
    bool ok = false;
    switch (s.kind) {
      case Kind::Literal: ok = hex_digit_value(s.text[0]) == digit; break;
      case Kind::Register: ok = take(d.registers[static_cast<std::size_t>(s.operand)], digit); break;
      case Kind::Constant:
        ok = take(d.nibbles[static_cast<std::size_t>(s.operand)][static_cast<std::size_t>(s.nibble)], digit);
        break;
      case Kind::Marker: break;
    }
    if (!ok) return false;
  }
  return true;
}

// A constant's value from the digits the word shows of it. The value must fit its
// narrowest field (m digits), so it is the m low digits read either as a number from 0
// up, with zeros above them, or as a negative number (top low digit 8 or more), with F
// digits above them; digits the word does not show are chosen to make one of them hold.
std::optional<std::int64_t> constant_value(const CodeTemplate& t, std::size_t j, const OperandDigits& d) {
  const std::vector<int>& widths = t.constant_fields[j];
  int m = *std::min_element(widths.begin(), widths.end());
  int n = *std::max_element(widths.begin(), widths.end());
  const std::array<int, 4>& known = d.nibbles[j];
  auto high_digits_are = [&](int digit) {
    for (int p = m; p < n; ++p) {
      if (known[static_cast<std::size_t>(p)] >= 0 && known[static_cast<std::size_t>(p)] != digit) return false;
    }
    return true;
  };
  auto low_digits = [&](int top_if_unknown) {
    std::int64_t v = 0;
    for (int p = m - 1; p >= 0; --p) {
      int digit = known[static_cast<std::size_t>(p)];
      v = v * 16 + (digit >= 0 ? digit : (p == m - 1 ? top_if_unknown : 0));
    }
    return v;
  };
  if (high_digits_are(0)) return low_digits(0);
  int top = known[static_cast<std::size_t>(m - 1)];
  if (high_digits_are(15) && (top < 0 || top >= 8)) return low_digits(8) - (std::int64_t{1} << (4 * m));
  return std::nullopt;
}

}  // namespace

bool gives_word(const CodeTemplate& t, std::uint16_t word) {
  OperandDigits d;
  if (!read_digits(t, word, d)) return false;
  for (std::size_t j = 0; j < t.constant_fields.size(); ++j) {
    if (!constant_value(t, j, d)) return false;
  }
  return true;
}

std::optional<DecodedWord> decode_word(const CodeTemplate& t, std::uint16_t word) {
  OperandDigits digits;
  if (!read_digits(t, word, digits)) return std::nullopt;
  DecodedWord d;
  for (std::int32_t k = 0; k < t.def->Reg; ++k) {
    // Registers that land nowhere, or whose digit the word does not show, are R0.
    int r = k < 4 ? digits.registers[static_cast<std::size_t>(k)] : -1;
    d.registers.push_back(r < 0 ? 0 : r);
  }
  for (std::size_t j = 0; j < static_cast<std::size_t>(t.def->Const); ++j) {
    if (j >= t.constant_fields.size()) {
      d.constants.push_back(0);  // lands in no field: any value gives the same word
      continue;
    }
    std::optional<std::int64_t> value = constant_value(t, j, digits);
    if (!value) return std::nullopt;
    d.constants.push_back(static_cast<std::int32_t>(*value));
  }
  return d;
}

std::string constant_token(const CodeTemplate& t, int j, std::int32_t value) {
  int width = constant_width(t, j);
  if (value < 0) return "#" + format_number(value, 16) + "H";
  return "#" + hex_text(value, static_cast<std::size_t>(std::max(width, 1))) + "H";
}

std::string instruction_text(const CodeTemplate& t, const DecodedWord& d) {
  std::string text = t.def->Nome;
  char separator = ' ';
  for (int r : d.registers) {
    text += separator;
    text += "R" + std::to_string(r);
    separator = ',';
  }
  for (std::size_t j = 0; j < d.constants.size(); ++j) {
    text += separator;
    text += constant_token(t, static_cast<int>(j), d.constants[j]);
    separator = ',';
  }
  return text;
}

namespace {

// The decoded line encoded again with pass 5's filling of the code slots: the mnemonic
// must read as this instruction and each operand as a register or a constant, as pass 1
// would class them, and the slots named by camp1..camp4 must spell the word. This proves
// what an assembly of the line gives without running one for every word.
bool encodes_to(const InstrList& instr_list, const CodeTemplate& t, const DecodedWord& d, std::uint16_t word) {
  TextOut scratch;
  Reporter rep(scratch);
  const InstrDef& def = *t.def;
  if (classify_token(def.Nome, instr_list, rep, 0) != TC_INSTRUCTION) return false;
  CodeSlots slots{def.Cod1, def.Cod2, def.Cod3, def.Cod4};
  for (int r : d.registers) {
    std::string token = "R" + std::to_string(r);
    if (classify_token(token, instr_list, rep, 0) != TC_REGISTER) return false;
    fill_register_slot(token, slots);
  }
  for (std::size_t j = 0; j < d.constants.size(); ++j) {
    std::string token = constant_token(t, static_cast<int>(j), d.constants[j]);
    if (classify_token(token, instr_list, rep, 0) != TC_CONSTANT) return false;
    fill_constant_slots(token, slots, rep, 0);
    if (rep.failed()) return false;
  }
  std::string code;
  return append_code_text(camp_slots(def), slots, code) && code == hex_text(word, 4);
}

}  // namespace

WordDecoder::WordDecoder(const InstrList& instr_list) : instr_list_(&instr_list) {
  for (const InstrDef& def : instr_list) {
    if (!is_reachable(instr_list, def)) continue;
    CodeTemplate t = model_template(def);
    if (is_decodable(t)) templates_.push_back(std::move(t));
  }
}

std::optional<WordDecoder::Match> WordDecoder::decode(std::uint16_t word, std::size_t from) const {
  for (std::size_t i = from; i < templates_.size(); ++i) {
    const CodeTemplate& t = templates_[i];
    std::optional<DecodedWord> d = decode_word(t, word);
    if (d && encodes_to(*instr_list_, t, *d, word)) return Match{i, std::move(*d)};
  }
  return std::nullopt;
}

}  // namespace z7
