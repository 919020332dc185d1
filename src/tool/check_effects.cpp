// The checks of the effect lines against the descriptions they stand in: compiles the
// effects as the simulator does, then walks each instruction's program over the shapes of
// its values (which slots a value reads, joined in what order, whether it reads PC or a
// constant operand) and holds each read of a slot to what the template puts there. Reads a
// DescriptionScan; writes findings.
#include "tool/check_effects.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "sim/effects.hpp"

namespace z7::tool {

namespace {

using SlotKind = SlotContent::Kind;

// "a", "a e b", "a, b e c".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += i + 1 == items.size() ? " e " : ", ";
    out += items[i];
  }
  return out;
}

// What the walk knows of a value of an effect's program.
struct Shape {
  std::vector<int> slots;  // a slot, or slots joined (KH:KL), most significant first; else none
  bool reads_pc = false;
  bool reads_constant = false;         // it reads a slot that holds a constant operand
  std::optional<std::int32_t> number;  // a number as written
};

Shape merged(const std::vector<Shape>& values) {
  Shape out;
  for (const Shape& v : values) {
    out.reads_pc = out.reads_pc || v.reads_pc;
    out.reads_constant = out.reads_constant || v.reads_constant;
  }
  return out;
}

// The reads of one instruction's effect against its template.
class EffectReads {
 public:
  EffectReads(const InstrDef& def, const CodeTemplate& t) : def_(def), t_(t) {}

  // The problems of the effect's program, each said once, in the order met.
  std::vector<std::string> problems(const sim::Effect& e);

 private:
  const std::string& name_of(int slot) const {
    const std::array<const std::string*, 4> ord{&def_.ord1, &def_.ord2, &def_.ord3, &def_.ord4};
    return *ord[static_cast<std::size_t>(slot)];
  }
  std::string names_of(const std::vector<int>& slots) const;
  std::string content(int slot) const;
  std::vector<std::vector<int>> fields_of(int constant) const;
  std::vector<int> widest_field(int constant) const;
  std::string constants_text() const;
  bool is_field(const std::vector<int>& slots) const;
  void read(const Shape& v);
  void sext(const Shape& v, const Shape& width);
  void jump(const Shape& v);
  void say(std::string text) {
    if (std::find(said_.begin(), said_.end(), text) == said_.end()) said_.push_back(std::move(text));
  }

  const InstrDef& def_;
  const CodeTemplate& t_;
  std::vector<std::string> said_;
};

std::string EffectReads::names_of(const std::vector<int>& slots) const {
  std::string out;
  for (int s : slots) out += (out.empty() ? "" : ":") + name_of(s);
  return out;
}

// "KH (Cod3, o digito fixo 0)": a slot and what the template puts in it.
std::string EffectReads::content(int slot) const {
  const SlotContent& s = t_.slots[static_cast<std::size_t>(slot)];
  std::string what;
  switch (s.kind) {
    case SlotKind::Literal: what = "o digito fixo " + s.text; break;
    case SlotKind::Register: what = "um registrador"; break;
    case SlotKind::Constant:
      what = "o digito " + std::to_string(s.nibble) + " da constante" +
             (t_.constant_fields.size() > 1 ? " " + std::to_string(s.operand + 1) : std::string());
      break;
    case SlotKind::Marker: what = "o marcador " + s.text + " sem preencher"; break;
  }
  return name_of(slot) + " (Cod" + std::to_string(slot + 1) + ", " + what + ")";
}

// The fields of a constant: the runs of its digits in slot order, each from its top digit
// down to digit 0.
std::vector<std::vector<int>> EffectReads::fields_of(int constant) const {
  std::vector<std::vector<int>> fields;
  for (int s = 0; s < 4; ++s) {
    const SlotContent& c = t_.slots[static_cast<std::size_t>(s)];
    if (c.kind != SlotKind::Constant || c.operand != constant) continue;
    const bool continues = !fields.empty() && !fields.back().empty() &&
                           t_.slots[static_cast<std::size_t>(fields.back().back())].nibble == c.nibble + 1;
    if (!continues) fields.emplace_back();
    fields.back().push_back(s);
  }
  return fields;
}

std::vector<int> EffectReads::widest_field(int constant) const {
  std::vector<int> widest;
  for (const std::vector<int>& f : fields_of(constant)) {
    if (f.size() > widest.size()) widest = f;
  }
  return widest;
}

// "uma constante de 4 bits, em K", or of each constant.
std::string EffectReads::constants_text() const {
  const int count = static_cast<int>(t_.constant_fields.size());
  if (count == 0) return "nenhuma constante";
  std::vector<std::string> each;
  for (int j = 0; j < count; ++j) {
    const std::vector<int> field = widest_field(j);
    each.push_back("de " + std::to_string(4 * field.size()) + " bits, em " + names_of(field));
  }
  return (count == 1 ? "uma constante " : "as constantes ") + listed(each);
}

// Whether the slots are one field of one constant, whole, from its top digit down.
bool EffectReads::is_field(const std::vector<int>& slots) const {
  if (slots.empty()) return false;
  const SlotContent& first = t_.slots[static_cast<std::size_t>(slots.front())];
  if (first.kind != SlotKind::Constant) return false;
  const std::vector<std::vector<int>> fields = fields_of(first.operand);
  return std::find(fields.begin(), fields.end(), slots) != fields.end() &&
         first.nibble + 1 == static_cast<int>(slots.size());
}

// A value read from slots: slots joined must be one constant's field, and a lone slot of a
// constant the whole of one of its fields.
void EffectReads::read(const Shape& v) {
  if (v.slots.empty() || is_field(v.slots)) return;
  if (v.slots.size() == 1 && t_.slots[static_cast<std::size_t>(v.slots[0])].kind != SlotKind::Constant) return;
  std::vector<std::string> parts;
  for (int s : v.slots) parts.push_back(content(s));
  std::string text = names_of(v.slots) + " le " + listed(parts) + ", mas " + def_.Nome + " tem " + constants_text();
  if (t_.constant_fields.size() == 1) {
    const std::string field = names_of(widest_field(0));
    text += ": escreva " + field;
    if (v.slots.size() > widest_field(0).size()) {
      text += " (sext(" + field + ", " + std::to_string(4 * widest_field(0).size()) + ") para um valor com sinal)";
    }
  }
  say(text);
}

// sext(FIELD, N): the sign is the top bit of the field read.
void EffectReads::sext(const Shape& v, const Shape& width) {
  if (!width.number || !is_field(v.slots)) return;
  const auto bits = static_cast<std::int32_t>(4 * v.slots.size());
  if (*width.number == bits) return;
  const std::string field = names_of(v.slots);
  say(joined({"sext(", field, ", ", std::to_string(*width.number), ") estende o sinal do bit ",
              std::to_string(*width.number - 1), ", mas ", field, " tem ", std::to_string(bits), " bits: escreva sext(",
              field, ", ", std::to_string(bits), ")"}));
}

// A value given to PC: relative to PC or not, against whether the assembler writes a
// displacement in the instruction's field.
void EffectReads::jump(const Shape& v) {
  if (!v.reads_constant) return;
  std::vector<std::string> six;
  for (const MnemonicRule& r : kReferenceRules) {
    if (r.rule == RefRule::Displacement) six.emplace_back(r.mnemonic);
  }
  const std::string field = t_.constant_fields.size() == 1 ? names_of(widest_field(0)) : std::string("o campo");
  if (v.reads_pc && !is_relative_jump(def_.Nome) && def_.Label != 0) {
    say(def_.Nome + " salta relativo ao PC, mas o montador so escreve a distancia ate o rotulo nos seis saltos " +
        listed(six) + ": em " + def_.Nome + " ROTULO, " + field +
        " recebe o endereco de ROTULO. De a instrucao o nome de um deles, ou salte para o endereco: PC = " + field);
  } else if (!v.reads_pc && is_relative_jump(def_.Nome)) {
    say(def_.Nome + " salta para " + field + " como endereco, mas o montador escreve ali a distancia ate o rotulo " +
        "(destino - endereco - 1): escreva PC = PC + 1 + sext(" + field + ", " +
        std::to_string(4 * (t_.constant_fields.size() == 1 ? widest_field(0).size() : 0)) + ")");
  }
}

std::vector<std::string> EffectReads::problems(const sim::Effect& e) {
  std::vector<Shape> stack;
  const auto pop = [&stack]() {
    Shape v = stack.empty() ? Shape{} : std::move(stack.back());
    if (!stack.empty()) stack.pop_back();
    return v;
  };
  for (const sim::EffectOp& op : e.code) {
    const sim::Operation& o = sim::operation(op.code);
    switch (op.code) {
      case sim::Code::Const:
      case sim::Code::Negative: stack.push_back(Shape{{}, false, false, op.arg}); break;
      case sim::Code::Slot:
        stack.push_back(Shape{
            {op.arg}, false, t_.slots[static_cast<std::size_t>(op.arg & 3)].kind == SlotKind::Constant, std::nullopt});
        break;
      case sim::Code::Pc: stack.push_back(Shape{{}, true, false, std::nullopt}); break;
      case sim::Code::Cat: {
        Shape low = pop();
        Shape high = pop();
        Shape out = merged({high, low});
        if (!high.slots.empty() && !low.slots.empty()) {
          out.slots = high.slots;
          out.slots.insert(out.slots.end(), low.slots.begin(), low.slots.end());
        }
        stack.push_back(std::move(out));
        break;
      }
      case sim::Code::Sext: {
        const Shape width = pop();
        const Shape value = pop();
        read(value);
        sext(value, width);
        stack.push_back(merged({value}));
        break;
      }
      case sim::Code::StorePc: {
        const Shape value = pop();
        read(value);
        jump(value);
        break;
      }
      default: {
        std::vector<Shape> taken;
        taken.reserve(o.pops);
        for (int k = 0; k < o.pops; ++k) taken.push_back(pop());
        for (const Shape& v : taken) read(v);
        // What the machine holds (a register, a word of memory, an input) is no reading of
        // the word's fields.
        const bool machine = o.written == sim::Written::Index;
        for (int k = 0; k < o.pushes; ++k) stack.push_back(machine ? Shape{} : merged(taken));
        break;
      }
    }
  }
  return said_;
}

}  // namespace

void check_effects(const DescriptionScan& scan, std::vector<Finding>& findings) {
  const sim::EffectSet effects = sim::parse_effects(scan);
  for (const sim::EffectProblem& p : effects.problems) {
    findings.push_back(line_finding(p.line, p.error ? Severity::Error : Severity::Warning, p.text));
  }
  for (std::size_t i = 0; i < effects.effects.size(); ++i) {
    const sim::Effect& e = effects.effects[i];
    const InstrDef& def = scan.instr_list[i];
    const CodeTemplate t = model_template(def);
    if (e.stated && !e.broken && !e.data) {
      for (std::string& text : EffectReads(def, t).problems(e)) {
        findings.push_back(line_finding(e.line, Severity::Warning, std::move(text)));
      }
    }
    if (!effects.any_stated || e.stated || !is_reachable(scan.instr_list, def) || !is_decodable(t)) continue;
    findings.push_back(line_finding(scan.instructions[i].line, Severity::Warning,
                                    def.Nome + " nao tem linha de efeito: t7tool run para nela (sem-efeito)"));
  }
}

}  // namespace z7::tool
