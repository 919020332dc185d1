// Checks a description as the loader reads it, line by line: the errors and warnings that
// an assembly would meet silently or late, then the code words that two templates share.
// Reads the description text; writes the findings in line order.
#include "tool/check.hpp"
#include "tool/findings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "isa/description_scan.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "sim/effects.hpp"

namespace z7::tool {

namespace {

bool has_lower_case(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

constexpr std::size_t kFieldCount = 19;

bool is_number(std::string_view token) {
  std::size_t i = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  if (i == token.size()) return false;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
  }
  return true;
}

// The shape of an instruction line: an upper-case name, then numbers in Reg, Const, Label,
// Palvras and Clock (fields 3 to 7). No flag line of a description that is right has it.
bool looks_like_instruction(const std::vector<std::string>& tokens) {
  if (tokens.size() < kFieldCount) return false;
  const std::string& name = tokens[0];
  if (name.empty() || name.front() < 'A' || name.front() > 'Z' || has_lower_case(name)) return false;
  for (std::size_t k = 2; k <= 6; ++k) {
    if (!is_number(tokens[k])) return false;
  }
  return true;
}

bool is_hex_digit_text(std::string_view text) { return text.size() == 1 && hex_digit_value(text[0]) >= 0; }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What a mnemonic hides in a source line, since the instruction test comes first; or, for
// a ";", why it is never found. Empty when it hides nothing.
std::string hidden_meaning(const std::string& nome) {
  if (is_register(nome)) return "e um nome de registrador: no fonte ele passa a ser esta instrucao";
  if (nome == ".ORG") return "e a diretiva .ORG: no fonte ela passa a ser esta instrucao";
  if (nome == "DB") return "e DB: no fonte ele passa a ser esta instrucao";
  if (nome.front() == ';') return "comeca com \";\": no fonte e sempre um comentario, e a instrucao nunca e encontrada";
  if (nome.front() == '.') return "comeca com \".\", como as diretivas: no fonte passa a ser esta instrucao";
  return "";
}

// The constant fields of a template: its "-4".."-16" placeholders where they can be filled.
int constant_markers(const InstrDef& def) {
  const std::array<const std::string*, 4> cod{&def.Cod1, &def.Cod2, &def.Cod3, &def.Cod4};
  int n = 0;
  for (int s = 0; s < 4; ++s) {
    const std::string& text = *cod[static_cast<std::size_t>(s)];
    n += (text != kRegisterPlaceholder && is_fillable_placeholder(text, static_cast<std::size_t>(s))) ? 1 : 0;
  }
  return n;
}

// Where a constant field may start, in the slot numbers of the description (1 to 4).
std::string field_slots(const ConstantField& field) {
  const std::size_t last = field.last_start + 1;
  if (last == 1) return "so vale no slot 1";
  return "so vale nos slots 1 " + std::string(last == 2 ? "e " : "a ") + std::to_string(last);
}

// "-1, -4, -8, -12, -16": every placeholder of the template language.
std::string placeholder_list() {
  std::string list(kRegisterPlaceholder);
  for (const ConstantField& field : kConstantFields) list.append(", ").append(field.placeholder);
  return list;
}

// The words a template gives, in increasing order: only the words with its literal
// digits are tried.
std::vector<std::uint16_t> words_of(const CodeTemplate& t) {
  std::vector<std::uint16_t> words;
  const std::uint32_t free_mask = 0xFFFFu & ~static_cast<std::uint32_t>(t.literal_mask);
  std::uint32_t bits = 0;
  do {
    const auto w = static_cast<std::uint16_t>(t.literal_value | bits);
    if (gives_word(t, w)) words.push_back(w);
    bits = (bits - free_mask) & free_mask;  // the next value of the free digits, upwards
  } while (bits != 0);
  return words;
}

// What decides which words a decodable template gives: its literal digits, the operand
// and digit in each place of the word, and the widths of each constant's fields. Two
// templates with the same key give the same words.
std::string word_set_key(const CodeTemplate& t) {
  std::string key;
  const auto put = [&key](int v) { key += static_cast<char>(v + 64); };
  put(t.literal_mask >> 8);
  put(t.literal_mask & 0xFF);
  put(t.literal_value >> 8);
  put(t.literal_value & 0xFF);
  for (int i = 0; i < 4; ++i) {
    const SlotContent& s = *output_digit(t, i);
    put(static_cast<int>(s.kind));
    put(s.operand);
    put(s.nibble);
  }
  for (const std::vector<int>& widths : t.constant_fields) {
    key += '|';
    for (int w : widths) put(w);
  }
  return key;
}

constexpr std::size_t kNone = SIZE_MAX;

// Templates that give the same words (the same word_set_key) and what the first of them
// is shown as.
struct WordGroup {
  std::size_t first = kNone;     // its first candidate
  std::size_t words = 0;         // how many words each member gives
  std::size_t shown_as = kNone;  // the earliest candidate before `first` that takes one of them
  std::uint16_t example = 0;     // the first such word
  std::uint16_t first_word = 0;  // the lowest word of the group
};

// An instruction that takes part in the search, and its group.
struct WordCandidate {
  std::size_t index;
  std::size_t group;
};

struct WordGroups {
  std::vector<WordCandidate> candidates;
  std::vector<WordGroup> groups;
};

// The findings of one instruction line, and whether it takes part in the search for code
// words that two templates share.
struct InstructionCheck {
  std::vector<Finding> findings;
  bool comparable = false;
};

// The candidates (the comparable instructions, in file order) and their groups; each
// group's words are found once, when its first member comes, and each word goes to the
// first candidate that gives it.
WordGroups group_by_words(const InstrList& instr_list, const std::vector<InstructionCheck>& checks) {
  WordGroups wg;
  std::unordered_map<std::string, std::size_t> group_of;
  std::vector<std::size_t> first_of_word(0x10000, kNone);  // the first candidate that gives each word
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (!checks[i].comparable) continue;
    const std::size_t c = wg.candidates.size();
    const CodeTemplate t = model_template(instr_list[i]);
    auto [it, added] = group_of.try_emplace(word_set_key(t), wg.groups.size());
    wg.candidates.push_back(WordCandidate{i, it->second});
    if (!added) continue;
    WordGroup g;
    g.first = c;
    const std::vector<std::uint16_t> words = words_of(t);
    g.words = words.size();
    if (!words.empty()) g.first_word = words.front();
    for (std::uint16_t w : words) {
      std::size_t& first = first_of_word[w];
      if (first == kNone) {
        first = c;
      } else if (first < g.shown_as) {
        g.shown_as = first;
        g.example = w;
      }
    }
    wg.groups.push_back(g);
  }
  return wg;
}

class Checker {
 public:
  explicit Checker(const DescriptionScan& scan) : scan_(scan) {}

  std::vector<Finding> run();

 private:
  // Where Reg, Const and Palvras stand among the integer fields.
  static constexpr std::size_t kRegField = 0;
  static constexpr std::size_t kConstField = 1;
  static constexpr std::size_t kPalvrasField = 3;

  InstructionCheck check_instruction(std::size_t i);
  void check_names(std::size_t i, InstructionCheck& c);
  void check_fields(std::size_t i, InstructionCheck& c);
  std::array<bool, 5> check_integers(const ScannedInstruction& si, const InstrDef& def, InstructionCheck& c);
  bool check_code_slots(const InstrDef& def, InstructionCheck& c);
  bool check_camps(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c);
  void check_register_count(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c);
  void check_constant_count(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c);
  void check_code_word(const CodeTemplate& t, InstructionCheck& c);
  void check_shared_words(const std::vector<InstructionCheck>& checks);

  void add(InstructionCheck& c, Severity s, std::string text) {
    c.findings.push_back(line_finding(line_, s, std::move(text)));
  }

  const DescriptionScan& scan_;
  std::int32_t line_ = 0;                                          // the instruction line being checked
  std::unordered_map<std::string, std::size_t> first_definition_;  // mnemonic -> its first instruction
  std::vector<Finding> findings_;
};

void Checker::check_names(std::size_t i, InstructionCheck& c) {
  const std::string& nome = scan_.instr_list[i].Nome;
  if (nome.empty()) return;  // only a short line has no mnemonic, and that is its finding
  auto [first, added] = first_definition_.try_emplace(nome, i);
  if (!added) {
    add(c, Severity::Warning,
        "o mnemonico " + nome + " ja foi definido na linha " + std::to_string(scan_.instructions[first->second].line) +
            ": esta definicao nunca e usada");
    return;
  }
  if (has_lower_case(nome)) {
    add(c, Severity::Warning,
        "o mnemonico " + quoted(nome) + " tem letras minusculas e nunca e encontrado: o fonte passa a maiusculas");
    return;
  }
  std::string hidden = hidden_meaning(nome);
  if (!hidden.empty()) add(c, Severity::Warning, "o mnemonico " + nome + " " + hidden);
}

// The integer fields Reg, Const, Label, Palvras and Clock, in their order in the line:
// which of them are numbers. Palvras must be 1 at least.
std::array<bool, 5> Checker::check_integers(const ScannedInstruction& si, const InstrDef& def, InstructionCheck& c) {
  static constexpr std::array<const char*, 5> kIntegers{"Reg", "Const", "Label", "Palvras", "Clock"};
  std::array<bool, 5> numeric{};
  for (std::size_t k = 0; k < kIntegers.size(); ++k) {
    const std::string& token = si.tokens[2 + k];
    numeric[k] = is_number(token);
    if (!numeric[k]) {
      add(c, Severity::Error,
          std::string(kIntegers[k]) + " " + quoted(token) + " nao e um numero: o carregador le " +
              std::to_string(decimal_prefix(token)));
    }
  }
  if (numeric[kPalvrasField] && def.Palvras < 1) {
    add(c, Severity::Error, "Palvras " + std::to_string(def.Palvras) + ": uma instrucao ocupa pelo menos uma palavra");
  }
  return numeric;
}

// Each of Cod1..Cod4 is one hexadecimal digit or a placeholder its slot can fill; false
// after a finding.
bool Checker::check_code_slots(const InstrDef& def, InstructionCheck& c) {
  const std::array<const std::string*, 4> cod{&def.Cod1, &def.Cod2, &def.Cod3, &def.Cod4};
  bool ok = true;
  for (int s = 0; s < 4; ++s) {
    const std::string& text = *cod[static_cast<std::size_t>(s)];
    std::string name = "Cod" + std::to_string(s + 1);
    if (is_hex_digit_text(text) || is_fillable_placeholder(text, static_cast<std::size_t>(s))) continue;
    ok = false;
    if (const ConstantField* field = constant_field(text)) {
      add(c, Severity::Error,
          joined({"o marcador ", text, " em ", name, " nunca e preenchido: ", text, " ", field_slots(*field)}));
    } else {
      add(c, Severity::Error,
          name + " " + quoted(text) + " nao e um digito hexadecimal nem um marcador de operando (" +
              placeholder_list() + ")");
    }
  }
  return ok;
}

// Each of camp1..camp4 names a slot; false after a finding.
bool Checker::check_camps(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c) {
  const std::array<const std::string*, 4> camp{&def.camp1, &def.camp2, &def.camp3, &def.camp4};
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    if (t.output_slot[static_cast<std::size_t>(k)] >= 0) continue;
    ok = false;
    add(c, Severity::Error,
        "camp" + std::to_string(k + 1) + " " + quoted(*camp[static_cast<std::size_t>(k)]) +
            " nao nomeia nenhum slot (ord1 a ord4): a montagem da o erro 119");
  }
  return ok;
}

// Reg against the template: registers without a place, -1 markers left unfilled, or a
// count of markers that is not Reg.
void Checker::check_register_count(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c) {
  int unfilled = unfilled_register_markers(t);
  std::string reg = "Reg = " + std::to_string(def.Reg);
  if (t.registers_landed < def.Reg) {
    add(c, Severity::Warning,
        reg + ", mas o modelo so recebe " + counted(t.registers_landed, "registrador", "registradores") + ": " +
            counted(def.Reg - t.registers_landed, "registrador fica", "registradores ficam") + " sem lugar");
  } else if (unfilled > 0) {
    add(c, Severity::Warning, reg + " deixa " + counted(unfilled, "marcador -1", "marcadores -1") + " sem preencher");
  } else if (def.Reg != t.register_markers) {
    add(c, Severity::Warning,
        reg + ", mas o modelo tem " + counted(t.register_markers, "marcador -1", "marcadores -1"));
  }
}

// Const against the template: constants without a place, constant fields left unfilled,
// or a count of fields that is not Const.
void Checker::check_constant_count(const InstrDef& def, const CodeTemplate& t, InstructionCheck& c) {
  int landed = static_cast<int>(t.constant_fields.size());
  int unfilled = unfilled_constant_markers(t);
  std::string cst = "Const = " + std::to_string(def.Const);
  if (landed < def.Const) {
    add(c, Severity::Warning,
        cst + ", mas o modelo so recebe " + counted(landed, "constante", "constantes") + ": " +
            counted(def.Const - landed, "constante fica", "constantes ficam") + " sem lugar");
  } else if (unfilled > 0) {
    std::string markers;
    for (const SlotContent& s : t.slots) {
      if (s.kind == SlotContent::Kind::Marker && s.text != "-1") markers += (markers.empty() ? "" : ", ") + s.text;
    }
    add(c, Severity::Warning,
        cst + " deixa " + counted(unfilled, "campo de constante", "campos de constante") + " (" + markers +
            ") sem preencher");
  } else if (int fields = constant_markers(def); def.Const != fields) {
    add(c, Severity::Warning,
        cst + ", mas o modelo tem " + counted(fields, "campo de constante", "campos de constante"));
  }
}

// The code text the camps spell must be four hexadecimal digits, or the HEX writer
// refuses it.
void Checker::check_code_word(const CodeTemplate& t, InstructionCheck& c) {
  std::string code = code_text(t);
  if (!(code.size() == 4 && is_hex_text(code))) {
    add(c, Severity::Warning,
        "o codigo montado seria " + quoted(code) +
            ", e nao quatro digitos hexadecimais: a montagem da o erro 105 ao gravar o .hex");
  }
}

void Checker::check_fields(std::size_t i, InstructionCheck& c) {
  const InstrDef& def = scan_.instr_list[i];
  const std::array<bool, 5> numeric = check_integers(scan_.instructions[i], def, c);
  const bool codes_ok = check_code_slots(def, c);
  const CodeTemplate t = model_template(def);
  const bool camps_ok = check_camps(def, t, c);
  // A bad code slot already tells why operands find no place or the code is no word.
  if (!codes_ok) return;
  if (numeric[kRegField]) check_register_count(def, t, c);
  if (numeric[kConstField]) check_constant_count(def, t, c);
  if (camps_ok) check_code_word(t, c);
}

InstructionCheck Checker::check_instruction(std::size_t i) {
  InstructionCheck c;
  const ScannedInstruction& si = scan_.instructions[i];
  const InstrDef& def = scan_.instr_list[i];
  line_ = si.line;
  bool short_line = si.tokens.size() < kFieldCount;
  if (short_line) {
    add(c, Severity::Error,
        "linha de instrucao com " + counted(static_cast<int>(si.tokens.size()), "campo", "campos") +
            ", e nao 19: o carregador completa os que faltam com textos vazios e zeros");
  }
  if (!si.block_closed) {
    std::string whose = def.Nome.empty() ? std::string("desta instrucao") : "de " + def.Nome;
    add(c, Severity::Error, "o bloco " + whose + " nao termina com $ENDFLAGS antes do fim do arquivo");
  }
  // A forgotten $ENDFLAGS: the next instruction line is read as a flag line, and skipped.
  for (const TextLine& flag : si.flag_lines) {
    const std::vector<std::string> tokens = line_tokens(flag.text);
    if (!looks_like_instruction(tokens)) continue;
    c.findings.push_back(
        line_finding(flag.line, Severity::Warning,
                     joined({"esta linha parece a instrucao ", tokens[0], " dentro das flags de ",
                             def.Nome.empty() ? std::string_view("(sem nome)") : def.Nome, ": falta $ENDFLAGS?"})));
  }
  check_names(i, c);
  if (short_line) return c;

  check_fields(i, c);

  c.comparable = is_reachable(scan_.instr_list, def) && !has_error(c.findings) && is_decodable(model_template(def));
  return c;
}

// Two templates that can give the same word: the disassembler, which takes the first
// template in file order that gives a word, shows such a word of the later one as the
// earlier instruction. Each later template is reported once, with the first template
// before it that takes one of its words, and the first such word. An instruction that
// gives every word (a raw data word) standing after the others is the disassembler's
// fallback and is reported only against another one before it; standing before the
// others, it hides them.
//
// Templates that give the same words are one group, whose words are found once, when its
// first template comes: each word then goes to the first template that gives it. A later
// member of a group is shown as the earliest template that takes one of the group's words,
// which is the one its first member is shown as, or else that first member itself.
void Checker::check_shared_words(const std::vector<InstructionCheck>& checks) {
  const WordGroups wg = group_by_words(scan_.instr_list, checks);
  std::size_t first_raw = kNone;
  for (std::size_t c = 0; c < wg.candidates.size(); ++c) {
    const WordGroup& g = wg.groups[wg.candidates[c].group];
    std::size_t shown_as = g.shown_as;
    std::uint16_t example = g.example;
    if (c != g.first && shown_as == kNone && g.words != 0) {
      shown_as = g.first;
      example = g.first_word;
    }
    if (g.words == 0x10000) {
      // Against the templates before it only an earlier raw word counts, and that one
      // takes every word, 0000 first.
      shown_as = first_raw;
      example = 0;
      if (first_raw == kNone) first_raw = c;
    }
    if (shown_as == kNone) continue;
    const std::size_t earlier = wg.candidates[shown_as].index;
    const std::string& nome = scan_.instr_list[earlier].Nome;
    findings_.push_back(line_finding(scan_.instructions[wg.candidates[c].index].line, Severity::Warning,
                                     joined({"o modelo pode dar o mesmo codigo que ", nome, " (linha ",
                                             std::to_string(scan_.instructions[earlier].line), "), por exemplo ",
                                             hex_text(example, 4), ": o desmontador mostra ", nome})));
  }
}

std::vector<Finding> Checker::run() {
  std::size_t count = std::min(scan_.instructions.size(), scan_.instr_list.size());
  std::vector<InstructionCheck> checks;
  for (std::size_t i = 0; i < count; ++i) checks.push_back(check_instruction(i));
  for (const InstructionCheck& c : checks) findings_.insert(findings_.end(), c.findings.begin(), c.findings.end());
  check_shared_words(checks);
  if (!scan_.inst_found) {
    findings_.push_back(line_finding(std::max(scan_.line_count, 1), Severity::Error,
                                     "falta a linha $INST: nenhuma instrucao e definida"));
  }
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return std::move(findings_);
}

// The effect lines: their errors and warnings and, once any instruction states its effect,
// each instruction a word can decode to that states none.
void check_effects(const DescriptionScan& scan, std::vector<Finding>& findings) {
  const sim::EffectSet effects = sim::parse_effects(scan);
  for (const sim::EffectProblem& p : effects.problems) {
    findings.push_back(line_finding(p.line, p.error ? Severity::Error : Severity::Warning, p.text));
  }
  if (!effects.any_stated) return;
  for (std::size_t i = 0; i < effects.effects.size(); ++i) {
    const InstrDef& def = scan.instr_list[i];
    if (effects.effects[i].stated || !is_reachable(scan.instr_list, def) || !is_decodable(model_template(def)))
      continue;
    findings.push_back(line_finding(scan.instructions[i].line, Severity::Warning,
                                    def.Nome + " nao tem linha de efeito: t7tool run para nela (sem-efeito)"));
  }
}

}  // namespace

std::vector<Finding> check_description(const std::string& text) {
  DescriptionScan scan = scan_description(text);
  std::vector<Finding> findings = Checker(scan).run();
  check_effects(scan, findings);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return findings;
}

int run_check(Run& run, const Args& args) {
  if (args.inputs.size() != 1) return run.usage("falta o arquivo de descricao, ou sobra argumento");
  std::optional<std::string> text = run.input(args.inputs[0]);
  if (!text) return 1;
  std::vector<Finding> findings = check_description(*text);
  run.findings(run.out, args.inputs[0], findings);
  return findings.empty() ? 0 : 1;
}

}  // namespace z7::tool
