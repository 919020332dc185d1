// Assembles in memory with z7ari's passes and explains each code line from its template:
// the digits each operand fills, the literal digits, a jump's displacement and target (and
// the label there). Reads an InstrList and a source text; writes the explanation.
#include "tool/explain.hpp"

#include <map>
#include <unordered_map>
#include <vector>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "isa/load_instruction_set.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "tool/assemble_text.hpp"
#include "tool/charset.hpp"

namespace z7::tool {

namespace {

using Kind = SlotContent::Kind;

constexpr const char* kDetail = "        ";

// "literais: digito 1 = 2, digitos 3-4 = 00": the runs of literal digits with their values.
std::string literals_text(const CodeTemplate& t, const std::string& code) {
  std::vector<int> positions = positions_of(t, Kind::Literal, 0);
  std::string text;
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    std::vector<int> run(positions.begin() + static_cast<std::ptrdiff_t>(i),
                         positions.begin() + static_cast<std::ptrdiff_t>(j + 1));
    text += (text.empty() ? "" : ", ") + positions_text(run) + " = " +
            code.substr(static_cast<std::size_t>(positions[i] - 1), j - i + 1);
    i = j + 1;
  }
  return text;
}

// Every digit of the word comes from one slot of one character.
bool digits_are_known(const CodeTemplate& t, const std::string& code) {
  if (code.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const SlotContent* s = output_digit(t, i);
    if (s == nullptr || s->kind == Kind::Marker || (s->kind == Kind::Literal && s->text.size() != 1)) return false;
  }
  return true;
}

// What the explanation of a program looks things up in: the template of each instruction
// met so far, and the first label at each address.
struct Context {
  const InstrList& instr_list;
  std::map<const InstrDef*, CodeTemplate> templates;
  std::unordered_map<std::string, std::string> labels;
};

void explain_line(Context& ctx, const SourceLine& line, std::string& out) {
  out += line.address + "  " + line.code + "  " + line.text() + "  (linha " + std::to_string(line.line_number) + ")\n";

  TextOut scratch;
  Reporter rep(scratch);
  const InstrDef* def = nullptr;
  std::vector<std::string> registers;
  std::vector<std::string> constants;
  // A stored line: its tokens are classified again (no shape is taken from it).
  LineTokens tokens(line.text(), LineShape(), ctx.instr_list, rep, line.line_number);
  while (tokens.next()) {
    if (tokens.cls == TC_INSTRUCTION) def = ctx.instr_list.find_instr(tokens.token);
    if (tokens.cls == TC_REGISTER) registers.emplace_back(tokens.token);
    if (tokens.cls == TC_CONSTANT) constants.emplace_back(tokens.token);
  }
  if (def == nullptr) return;
  auto [it, added] = ctx.templates.try_emplace(def);
  if (added) it->second = model_template(*def);
  const CodeTemplate& t = it->second;
  if (!digits_are_known(t, line.code)) {
    out += std::string(kDetail) + "(o modelo de " + def->Nome + " nao da um codigo de quatro digitos)\n";
    return;
  }

  for (std::size_t k = 0; k < registers.size(); ++k) {
    out +=
        kDetail + registers[k] + " -> " + positions_text(positions_of(t, Kind::Register, static_cast<int>(k))) + "\n";
  }
  for (std::size_t j = 0; j < constants.size(); ++j) {
    out +=
        kDetail + constants[j] + " -> " + positions_text(positions_of(t, Kind::Constant, static_cast<int>(j))) + "\n";
  }
  std::string literals = literals_text(t, line.code);
  if (!literals.empty()) out += std::string(kDetail) + "literais: " + literals + "\n";

  int width = constant_width(t, 0);
  if (is_relative_jump(def->Nome) && !constants.empty() && width > 0) {
    std::int64_t value = parse_constant(constants[0], rep, line.line_number).value_or(0);
    const std::int64_t displacement = field_displacement(value, width);
    std::string target = hex_text(jump_target(hex_value(line.address), displacement), 4);
    auto label = ctx.labels.find(target);
    out += std::string(kDetail) + "salto: deslocamento " + std::to_string(displacement) + ", destino " + target +
           (label == ctx.labels.end() ? "" : " (" + label->second + ")") + "\n";
  }
}

}  // namespace

Explanation explain_program(const InstrList& instr_list, const std::string& source) {
  Explanation e;
  Assembly run;
  e.error = assemble_text(instr_list, source, run);
  if (e.error) return e;
  Context ctx{instr_list, {}, {}};
  for (const Symbol& s : run.symbol_list) {
    if (!s.name.empty()) ctx.labels.try_emplace(s.address, s.name);
  }
  for (const SourceLine& line : run.code_lines) explain_line(ctx, line, e.text);
  return e;
}

int run_explain(Run& run, const Args& args) {
  if (args.inputs.size() != 2) return run.usage("sao precisos a descricao e o fonte");
  std::optional<std::string> description = run.input(args.inputs[0]);
  if (!description) return 1;
  std::optional<std::string> source = run.input(args.inputs[1]);
  if (!source) return 1;
  if (run.swapped(args.inputs[0], *description, args.inputs[1], *source)) return 2;
  InstrList instr_list;
  load_instruction_set_text(instr_list, std::move(*description));
  Explanation e = explain_program(instr_list, *source);
  if (e.error) {
    run.findings(run.err, args.inputs[1], {*e.error});
    return 1;
  }
  // The labels it names are the source's, in UTF-8 or Windows-1252.
  run.out << printed_text(e.text);
  return 0;
}

}  // namespace z7::tool
