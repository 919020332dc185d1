// t7tool lint's findings: runs the core's passes on the source under a recording reporter,
// checks the code words the image would take, and looks for the traps that assemble
// without a word (labels read as values, the 128-word image, names read as numbers).
// Reads the description and the source texts; writes the findings.
#include "tool/lint.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/description_scan.hpp"
#include "output/writers.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"
#include "tool/check.hpp"
#include "tool/findings.hpp"
#include "tool/near_names.hpp"

namespace z7::tool {

const std::vector<std::string> kLintWarnings = {
    "alem-da-imagem", "fora-de-posicao",       "valor-de-rotulo",
    "salto-absoluto", "nome-lido-como-numero", "rotulo-registrador",
};

namespace {

// The Windows-1252 letters from 0xC0 on, without their accents.
constexpr char kPlainLetters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

// The assembler's message in plain ASCII: its accented letters lose their accents.
std::string plain_message(int code) {
  std::string message;
  for (std::string_view line : console_message(code)) {
    if (!message.empty()) message += ' ';
    for (char c : line) {
      auto b = static_cast<unsigned char>(c);
      message += b >= 0xC0 ? kPlainLetters[b - 0xC0] : c;
    }
  }
  return message;
}

// One token of a source line: where it starts, its text (upper-cased, as the assembler
// reads it) and its class.
struct Token {
  std::size_t offset = 0;
  std::string_view text;
  TokenClass cls = TC_NAME;
  TokenClass previous = TC_LINE_START;
};

// A label's DB line, as pass 2 reads it: its first operand.
struct LabelInfo {
  std::int32_t line = 0;           // the line that defines it first
  std::string_view first_operand;  // after DB, empty when there is none
  bool has_db = false;
  bool given = false;  // a DB gave it a value by the end of pass 2
};

class Linter {
 public:
  Linter(const std::string& description_name, const std::string& description, const std::string& source_name,
         const std::string& source);
  std::vector<LintFinding> run();

 private:
  void read_lines(const std::string& source);
  std::vector<Token> tokens(std::int32_t line);
  std::int32_t column_of(const Report& r) const;
  std::int32_t stored_column(std::int32_t line, std::int32_t index) const;
  const InstrDef* instruction_of(std::int32_t line);
  std::string source_text(std::int32_t line, const Token& t) const;
  std::string description_line(const InstrDef& def);
  std::vector<std::string> checker_notes(const InstrDef& def);

  void collect_labels();
  void error_findings(const std::vector<Report>& reports);
  void add_error_notes(const Report& r, LintFinding& f);
  void bad_format_notes(const Report& r, const InstrDef* def, const Token* about, LintFinding& f);
  void number_notes(const Token& about, LintFinding& f);
  void undeclared_label_notes(const Token& about, LintFinding& f);
  void range_note(const Report& r, const Token& t, LintFinding& f);

  void image_findings();
  void words_not_hex();
  void beyond_image();
  void out_of_position();

  void warning_findings();
  void operand_warnings(std::int32_t line);
  void register_label(std::int32_t line, const Token& t);
  void name_read_as_number(std::int32_t line, const Token& t);
  void label_value(std::int32_t line, const Token& t, std::string_view name, const LabelInfo& info, const Symbol& s);
  void absolute_jump(std::int32_t line, const Token& t, const InstrDef& def, const Symbol& s);

  LintFinding& add(std::int32_t line, std::int32_t column, bool error, std::string code_or_id, std::string message);

  const std::string& description_name_;
  const std::string& description_;
  const std::string& source_name_;
  DescriptionScan scan_;
  const InstrList& instr_list_;
  Assembly run_;
  std::vector<std::string> raw_;              // each line as read
  std::vector<std::string> upper_;            // the same, upper-cased
  std::vector<const SourceLine*> code_line_;  // by line number: its code line, if any
  std::unordered_map<std::string_view, LabelInfo> labels_;
  std::unordered_set<std::int32_t> error_lines_;
  std::unordered_set<std::int32_t> first_pass_error_lines_;  // where pass 1 left a line unread
  std::optional<NearNames> near_labels_;
  std::optional<NearNames> near_mnemonics_;
  std::optional<std::unordered_map<std::int32_t, std::vector<std::string>>> checker_;
  std::unordered_map<const InstrDef*, std::int32_t> description_lines_;
  TextOut scratch_console_;
  Reporter scratch_{scratch_console_};
  std::vector<LintFinding> findings_;
};

Linter::Linter(const std::string& description_name, const std::string& description, const std::string& source_name,
               const std::string& source)
    : description_name_(description_name),
      description_(description),
      source_name_(source_name),
      scan_(scan_description(description)),
      instr_list_(scan_.instr_list) {
  for (std::size_t i = 0; i < scan_.instructions.size() && i < scan_.instr_list.size(); ++i) {
    description_lines_.emplace(&scan_.instr_list[i], scan_.instructions[i].line);
  }
  scratch_.record_and_continue();
  TextOut console;
  Reporter rep(console);
  rep.record_and_continue();
  read_lines(source);
  run_passes(instr_list_, SourceInput::text(source), run_, rep);
  code_line_.assign(raw_.size() + 2, nullptr);
  for (const SourceLine& l : run_.code_lines) {
    if (l.line_number > 0 && static_cast<std::size_t>(l.line_number) < code_line_.size()) {
      code_line_[static_cast<std::size_t>(l.line_number)] = &l;
    }
  }
  collect_labels();
  error_findings(rep.reports());
}

// Each report of the passes as an erro at its line and column, with the assembler's
// message (its report text after it, unless that is the whole line) and notes.
void Linter::error_findings(const std::vector<Report>& reports) {
  for (const Report& r : reports) {
    if (r.kind != ReportKind::Coded) {
      findings_.push_back(file_finding(r.file, false));
      continue;
    }
    const std::int32_t line = r.line < 1 ? 1 : r.line;
    std::string message = plain_message(r.code);
    const bool whole_line = static_cast<std::size_t>(line) <= upper_.size() && r.text == upper_[line - 1];
    if (!r.text.empty() && !whole_line) message += " (" + r.text + ")";
    LintFinding& f = add(line, column_of(r), true, std::to_string(r.code), std::move(message));
    error_lines_.insert(line);
    if (r.source_offset >= 0) first_pass_error_lines_.insert(line);
    add_error_notes(r, f);
  }
}

void Linter::read_lines(const std::string& source) {
  LineReader reader{std::string(source)};
  std::string line;
  while (fetch_line(line, reader) == 0) {
    raw_.push_back(line);
    uppercase_source(line);
    upper_.push_back(line);
  }
}

std::vector<Token> Linter::tokens(std::int32_t line) {
  std::vector<Token> out;
  if (line < 1 || static_cast<std::size_t>(line) > upper_.size()) return out;
  const std::string& text = upper_[static_cast<std::size_t>(line - 1)];
  std::size_t position = 0;
  TokenClass previous = TC_LINE_START;
  for (std::string_view t = next_token(text, position); !t.empty(); t = next_token(text, position)) {
    TokenClass cls = classify_token(t, instr_list_, scratch_, line);
    out.push_back(Token{static_cast<std::size_t>(t.data() - text.data()), t, cls, previous});
    if (cls == TC_COMMENT) break;
    previous = cls;
  }
  return out;
}

// Where a report stands in the line as read: pass 1 gives the offset, the passes after it
// the index of a token of the stored line.
std::int32_t Linter::column_of(const Report& r) const {
  if (r.source_offset >= 0) return r.source_offset + 1;
  if (r.stored_token >= 0) return stored_column(r.line, r.stored_token);
  return 1;
}

// The column in the line as read of token `index` of the line as stored (0: a code line's mnemonic).
std::int32_t Linter::stored_column(std::int32_t line, std::int32_t index) const {
  const bool known = line >= 1 && static_cast<std::size_t>(line) <= upper_.size();
  const std::string_view text = known ? std::string_view(upper_[static_cast<std::size_t>(line - 1)]) : "";
  return static_cast<std::int32_t>(stored_token_offset(text, instr_list_, index)) + 1;
}

const InstrDef* Linter::instruction_of(std::int32_t line) {
  for (const Token& t : tokens(line)) {
    if (t.cls == TC_INSTRUCTION) return instr_list_.find_instr(t.text);
  }
  return nullptr;
}

// The token as the student wrote it (the case of the line as read).
std::string Linter::source_text(std::int32_t line, const Token& t) const {
  return raw_[static_cast<std::size_t>(line - 1)].substr(t.offset, t.text.size());
}

std::string Linter::description_line(const InstrDef& def) {
  auto it = description_lines_.find(&def);
  return description_name_ + ":" + std::to_string(it == description_lines_.end() ? 1 : it->second);
}

// The checker's findings on the description line of `def`, each naming that line.
std::vector<std::string> Linter::checker_notes(const InstrDef& def) {
  if (!checker_) {
    checker_.emplace();
    for (const Finding& f : check_description(description_)) {
      (*checker_)[f.line].push_back(std::string(f.severity == Severity::Error ? "erro" : "aviso") + ": " + f.text);
    }
  }
  std::vector<std::string> notes;
  auto it = description_lines_.find(&def);
  std::int32_t line = it == description_lines_.end() ? 1 : it->second;
  if (auto found = checker_->find(line); found != checker_->end()) {
    for (const std::string& text : found->second) notes.push_back(description_line(def) + ": " + text);
  }
  if (notes.empty()) notes.push_back(description_line(def) + ": a definicao de " + def.Nome);
  return notes;
}

// Every label's first definition and the first operand of its DB line; then whether
// each one has a value after pass 2, in pass 2's order: a constant gives one in pass 1,
// "#NAME" the named address, a bare name the value the named label held when the line
// was taken (so a chain of names is not followed forward).
void Linter::collect_labels() {
  std::vector<LabelInfo*> by_name_operand;
  for (std::size_t i = 0; i < upper_.size(); ++i) {
    const auto line = static_cast<std::int32_t>(i + 1);
    std::vector<Token> ts = tokens(line);
    if (ts.empty() || ts[0].cls != TC_LABEL_DEF) continue;
    std::string_view name = ts[0].text.substr(0, ts[0].text.size() - 1);
    auto [it, added] = labels_.try_emplace(name);
    if (!added) continue;
    LabelInfo& info = it->second;
    info.line = line;
    if (ts.size() >= 2 && ts[1].cls == TC_DB) {
      info.has_db = true;
      if (ts.size() >= 3 && ts[2].cls != TC_COMMENT) info.first_operand = ts[2].text;
      info.given = ts.size() >= 3 && ts[2].cls == TC_CONSTANT;
      if (ts.size() >= 3 && ts[2].cls == TC_NAME) by_name_operand.push_back(&info);
    }
  }
  for (LabelInfo* info : by_name_operand) {
    std::string_view operand = info->first_operand;
    if (operand.front() == '#') {
      info->given = labels_.count(operand.substr(1)) != 0;
    } else if (auto target = labels_.find(operand); target != labels_.end()) {
      info->given = target->second.given;
    }
  }
}

LintFinding& Linter::add(std::int32_t line, std::int32_t column, bool error, std::string code_or_id,
                         std::string message) {
  LintFinding f;
  f.file = source_name_;
  f.line = line;
  f.column = column;
  f.error = error;
  (error ? f.code : f.id) = std::move(code_or_id);
  f.message = std::move(message);
  if (line >= 1 && static_cast<std::size_t>(line) <= raw_.size()) {
    f.echo = true;
    f.source_line = raw_[static_cast<std::size_t>(line - 1)];
  }
  findings_.push_back(std::move(f));
  return findings_.back();
}

// The notes of an erro, by its code, about the token at its column.
void Linter::add_error_notes(const Report& r, LintFinding& f) {
  std::vector<Token> ts = tokens(r.line);
  const Token* about = nullptr;
  for (const Token& t : ts) {
    if (static_cast<std::int32_t>(t.offset) + 1 == f.column) about = &t;
  }
  const InstrDef* def = instruction_of(r.line);
  switch (r.code) {
    case ERR_BAD_FORMAT: bad_format_notes(r, def, about, f); break;
    case ERR_NOT_HEX:
    case ERR_NOT_BINARY:
      if (about != nullptr) number_notes(*about, f);
      break;
    case ERR_UNDECLARED_LABEL:
      if (about != nullptr) undeclared_label_notes(*about, f);
      break;
    case ERR_RANGE_4:
    case ERR_RANGE_8:
    case ERR_RANGE_12:
    case ERR_RANGE_16:
      if (about != nullptr) range_note(r, *about, f);
      break;
    case ERR_FIELD_NOT_FOUND:
      if (def != nullptr) {
        for (std::string& note : checker_notes(*def)) f.notes.push_back(std::move(note));
      }
      break;
    default: break;
  }
}

// An instruction with the wrong operands: what it expects. A first word that is no
// instruction: the mnemonics near it.
void Linter::bad_format_notes(const Report& r, const InstrDef* def, const Token* about, LintFinding& f) {
  if (def != nullptr) {
    f.notes.push_back(
        def->Nome + " espera " + counted(def->Reg, "registrador", "registradores", "nenhum registrador") + " e " +
        (def->Label != 0 ? counted(def->Const, "constante ou rotulo", "constantes ou rotulos", "nenhuma constante")
                         : counted(def->Const, "constante", "constantes", "nenhuma constante")) +
        " (" + description_line(*def) + ")");
    return;
  }
  if (about == nullptr || about->cls != TC_NAME ||
      (about->previous != TC_LINE_START && about->previous != TC_LABEL_DEF)) {
    return;
  }
  f.notes.push_back(source_text(r.line, *about) + " nao e uma instrucao de " + description_name_);
  if (!near_mnemonics_) {
    near_mnemonics_.emplace();
    for (const InstrDef& d : instr_list_) near_mnemonics_->add(d.Nome);
  }
  std::vector<std::string> near = near_mnemonics_->nearest(about->text);
  if (!near.empty()) {
    std::string list;
    for (const std::string& n : near) list += (list.empty() ? "" : ", ") + n;
    f.notes.push_back("instrucoes parecidas: " + list);
  }
}

// A "#NAME" that is no number of its base: NAME is a label, read as a number.
void Linter::number_notes(const Token& about, LintFinding& f) {
  if (about.text.size() <= 1 || about.text.front() != '#') return;
  auto label = labels_.find(about.text.substr(1));
  if (label != labels_.end()) {
    f.notes.push_back(std::string(about.text.substr(1)) + " e um rotulo (linha " + std::to_string(label->second.line) +
                      "), mas um nome terminado em " + about.text.back() +
                      " depois de # e lido como numero; renomeie o rotulo");
  }
}

// A name no line declares: the declared labels near it.
void Linter::undeclared_label_notes(const Token& about, LintFinding& f) {
  if (!near_labels_) {
    near_labels_.emplace();
    for (const Symbol& s : run_.symbol_list) {
      if (!s.name.empty() && labels_.count(s.name) != 0) near_labels_->add(s.name);
    }
  }
  std::string_view name = about.text.front() == '#' ? about.text.substr(1) : about.text;
  std::string list;
  for (const std::string& n : near_labels_->nearest(name)) {
    auto info = labels_.find(n);
    list += (list.empty() ? "" : ", ") + n +
            (info == labels_.end() ? std::string() : " (linha " + std::to_string(info->second.line) + ")");
  }
  if (!list.empty()) f.notes.push_back("nomes declarados parecidos: " + list);
}

void Linter::range_note(const Report& r, const Token& t, LintFinding& f) {
  const InstrDef* def = instruction_of(r.line);
  const std::string written = source_text(r.line, t);
  const bool is_name = t.cls == TC_NAME;
  if (r.code == ERR_RANGE_12 && is_name && def != nullptr && is_relative_jump(def->Nome)) {
    // A jump to a label beyond the reach of its displacement.
    const SourceLine* here = code_line_[static_cast<std::size_t>(r.line)];
    const Symbol* target = run_.symbol_list.find_symbol(t.text.front() == '#' ? t.text.substr(1) : t.text);
    if (here == nullptr || target == nullptr) return;
    std::int32_t d = jump_displacement(hex_value(target->address), hex_value(here->address));
    f.notes.push_back(def->Nome + " no endereco " + std::string(here->address) + " salta para " +
                      std::string(target->name) + " no endereco " + std::string(target->address) + ": distancia " +
                      std::to_string(d) + "; um salto relativo vai de " + std::to_string(kMinJumpDisplacement) + " a " +
                      std::to_string(kMaxJumpDisplacement));
    return;
  }
  const std::int32_t value = hex_value(r.text);
  std::string shown = written;
  if (is_name || std::to_string(value) != t.text.substr(1)) shown += " (" + std::to_string(value) + ")";
  for (const ConstantField& field : kConstantFields) {
    if (field.error != r.code) continue;
    const std::string range =
        ": de " + std::to_string(field_min(field.digits)) + " a " + std::to_string(field_max(field.digits));
    if (def == nullptr) {
      f.notes.push_back(
          joined({shown, " nao cabe numa palavra de ", std::to_string(4 * field.digits), " bits de DB", range}));
    } else {
      f.notes.push_back(
          joined({shown, " nao cabe no campo de ", std::to_string(4 * field.digits), " bits de ", def->Nome, range}));
    }
  }
}

// What the HEX image makes of the code lines: it takes the first 128 whatever their
// addresses, each a word of four hexadecimal digits.
void Linter::image_findings() {
  words_not_hex();
  beyond_image();
  out_of_position();
}

// An erro 105 where a code line of the image is no word of four hexadecimal digits (and
// no report of its line tells why already).
void Linter::words_not_hex() {
  const std::size_t in_image = std::min(run_.code_lines.size(), kImageWords);
  for (std::size_t k = 0; k < in_image; ++k) {
    const SourceLine& l = run_.code_lines[k];
    if ((l.code.size() == 4 && is_hex_text(l.code)) || error_lines_.count(l.line_number) != 0) continue;
    LintFinding& f = add(l.line_number, stored_column(l.line_number, 0), true, std::to_string(ERR_NOT_HEX),
                         plain_message(ERR_NOT_HEX) + " (" + std::string(l.code) + ")");
    error_lines_.insert(l.line_number);
    f.notes.push_back("a palavra montada e \"" + std::string(l.code) +
                      "\", e nao quatro digitos hexadecimais: a imagem .hex nao a aceita");
    if (const InstrDef* def = instruction_of(l.line_number)) {
      for (std::string& note : checker_notes(*def)) f.notes.push_back(std::move(note));
    }
  }
}

// alem-da-imagem, at the first code line the image leaves out.
void Linter::beyond_image() {
  if (run_.code_lines.size() <= kImageWords) return;
  std::size_t bad_beyond = 0;
  for (std::size_t k = kImageWords; k < run_.code_lines.size(); ++k) {
    const SourceLine& l = run_.code_lines[k];
    bad_beyond += l.code.size() == 4 && is_hex_text(l.code) ? 0 : 1;
  }
  const SourceLine& first_out = run_.code_lines[kImageWords];
  const std::size_t left_out = run_.code_lines.size() - kImageWords;
  LintFinding& f =
      add(first_out.line_number, stored_column(first_out.line_number, 0), false, "alem-da-imagem",
          "a imagem .hex guarda so as primeiras " + std::to_string(kImageWords) +
              " linhas de codigo: esta e a seguinte, e " +
              counted(static_cast<std::int64_t>(left_out), "linha fica", "linhas ficam", "nenhuma") + " de fora");
  f.notes.push_back("a imagem toma as linhas de codigo na ordem, quaisquer que sejam os enderecos");
  f.notes.push_back("as linhas de fora continuam na listagem e no arquivo de simbolos");
  if (bad_beyond > 0) {
    f.notes.push_back(counted(static_cast<std::int64_t>(bad_beyond), "delas nao daria", "delas nao dariam") +
                      " uma palavra de quatro digitos; fora da imagem, isso nao e erro");
  }
}

// fora-de-posicao, at the first code line of the image whose address is not its place in
// the image.
void Linter::out_of_position() {
  std::size_t k = 0;
  const SourceLine* previous = nullptr;
  for (const SourceLine& l : run_.code_lines) {
    if (k >= kImageWords) break;
    if (hex_value(l.address) != static_cast<std::int32_t>(k)) {
      // After a line that pass 1 did not read to its end the addresses say nothing.
      if (previous != nullptr && first_pass_error_lines_.count(previous->line_number) != 0) break;
      LintFinding& f = add(l.line_number, stored_column(l.line_number, 0), false, "fora-de-posicao",
                           "esta linha e a palavra " + hex_text(static_cast<std::int64_t>(k), 4) +
                               " da imagem, mas o seu endereco e " + std::string(l.address));
      const InstrDef* before = previous == nullptr ? nullptr : instruction_of(previous->line_number);
      if (previous == nullptr) {
        f.notes.push_back("o codigo nao comeca no endereco 0000 (um .ORG ou dados DB antes dele)");
      } else if (before != nullptr && before->Palvras > 1) {
        f.notes.push_back(before->Nome + " na linha " + std::to_string(previous->line_number) + " ocupa " +
                          std::to_string(before->Palvras) + " palavras de endereco, mas so uma palavra da imagem (" +
                          description_line(*before) + ")");
      } else {
        f.notes.push_back("entre a linha " + std::to_string(previous->line_number) +
                          " e esta, um .ORG ou dados DB mudam o endereco");
      }
      f.notes.push_back(
          "a imagem toma as linhas de codigo na ordem: daqui em diante as palavras nao ficam nos seus enderecos");
      return;
    }
    previous = &l;
    ++k;
  }
}

// The avisos about the tokens of a source line: a label definition anywhere, the operands
// of a line without an erro.
void Linter::operand_warnings(std::int32_t line) {
  std::vector<Token> ts = tokens(line);
  const InstrDef* def = nullptr;
  bool db_line = false;
  for (const Token& t : ts) {
    if (t.cls == TC_INSTRUCTION) def = instr_list_.find_instr(t.text);
    if (t.cls == TC_DB) db_line = true;
  }
  for (const Token& t : ts) {
    if (t.cls == TC_LABEL_DEF) {
      register_label(line, t);
      continue;
    }
    if (error_lines_.count(line) != 0) continue;
    if (t.cls == TC_CONSTANT) {
      name_read_as_number(line, t);
      continue;
    }
    if (t.cls != TC_NAME || (def == nullptr && !db_line)) continue;
    const bool address_form = t.text.front() == '#';
    std::string_view name = address_form ? t.text.substr(1) : t.text;
    auto label = labels_.find(name);
    const Symbol* s = run_.symbol_list.find_symbol(name);
    if (label == labels_.end() || s == nullptr) continue;
    if (!address_form) {
      if ((def == nullptr || !is_relative_jump(def->Nome)) && !label->second.given) {
        label_value(line, t, name, label->second, *s);
      }
    } else if (def != nullptr) {
      absolute_jump(line, t, *def, *s);
    }
  }
}

// rotulo-registrador: a label named as a register, which no bare name reaches.
void Linter::register_label(std::int32_t line, const Token& t) {
  std::string_view name = t.text.substr(0, t.text.size() - 1);
  if (!is_register(name)) return;
  LintFinding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, false, "rotulo-registrador",
                       "o rotulo " + std::string(name) + " tem nome de registrador: " + std::string(name) +
                           " sem # e sempre o registrador");
  f.notes.push_back("so #" + std::string(name) + " chega ao rotulo; de outro nome a ele");
}

// nome-lido-como-numero: "#NAME" of a label, whose text after # is a valid number.
void Linter::name_read_as_number(std::int32_t line, const Token& t) {
  if (t.text.size() <= 1 || t.text.front() != '#') return;
  auto label = labels_.find(t.text.substr(1));
  if (label == labels_.end()) return;
  const Symbol* s = run_.symbol_list.find_symbol(label->first);
  std::int32_t value = parse_constant(t.text, scratch_, line).value_or(0);
  LintFinding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, false, "nome-lido-como-numero",
                       source_text(line, t) + " e lido como o numero " + std::to_string(value) +
                           ", e nao como o endereco do rotulo " + std::string(label->first) +
                           (s == nullptr ? std::string() : " (" + std::string(s->address) + ")"));
  f.notes.push_back("o texto depois de # e um numero valido; renomeie o rotulo (linha " +
                    std::to_string(label->second.line) + ")");
}

// valor-de-rotulo: a label's bare name, outside a relative jump, for a label that no DB
// gave a value by the end of pass 2.
void Linter::label_value(std::int32_t line, const Token& t, std::string_view name, const LabelInfo& info,
                         const Symbol& s) {
  LintFinding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, false, "valor-de-rotulo",
                       std::string(name) + " sem # da o valor do rotulo, 0000, e nao o seu endereco");
  if (!info.has_db || info.first_operand.empty()) {
    f.notes.push_back("nenhum DB deu valor a " + std::string(name) + " (linha " + std::to_string(info.line) + ")");
  } else {
    f.notes.push_back("o DB de " + std::string(name) + " (linha " + std::to_string(info.line) + ") toma o valor de " +
                      std::string(info.first_operand) + ", que ainda nao tinha valor quando a linha foi lida");
  }
  f.notes.push_back("o endereco e #" + std::string(name) + " = " + std::string(s.address));
}

// salto-absoluto: "#NAME" into the 12-bit field of an instruction that takes a label's
// address as it is, where a jump would want the distance.
void Linter::absolute_jump(std::int32_t line, const Token& t, const InstrDef& def, const Symbol& s) {
  if (reference_rule(def.Nome) != RefRule::Word) return;
  const std::array<const std::string*, 4> cod{&def.Cod1, &def.Cod2, &def.Cod3, &def.Cod4};
  bool twelve = false;
  for (std::size_t slot = 0; slot < cod.size(); ++slot) {
    const ConstantField* field = constant_field(*cod[slot]);
    twelve = twelve || (field != nullptr && field->digits == 3 && is_fillable_placeholder(*cod[slot], slot));
  }
  if (!twelve) return;
  LintFinding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, false, "salto-absoluto",
                       source_text(line, t) + " da a " + def.Nome + " o endereco absoluto " + std::string(s.address) +
                           ", e nao um deslocamento");
  f.notes.push_back("so os seis saltos relativos (JND, JZD, JCD, JVD, JMPD, JSRD) recebem o deslocamento ate o rotulo");
  f.notes.push_back("o campo de 12 bits de " + def.Nome + " esta em " + description_line(def));
}

void Linter::warning_findings() {
  for (std::size_t i = 0; i < upper_.size(); ++i) operand_warnings(static_cast<std::int32_t>(i + 1));
}

// The avisos that "; lint: ignora ID" names in the comment of their line.
std::unordered_set<std::string> ignored_ids(const std::string& raw, const std::vector<Token>& ts) {
  std::unordered_set<std::string> ids;
  if (ts.empty() || ts.back().cls != TC_COMMENT) return ids;
  std::string comment = raw.substr(ts.back().offset);
  for (char& c : comment) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::size_t at = comment.find("lint:");
  if (at == std::string::npos) return ids;
  std::size_t position = at + 5;
  bool ignoring = false;
  for (std::string_view w = next_token(comment, position); !w.empty(); w = next_token(comment, position)) {
    if (!ignoring) {
      if (w != "ignora") break;
      ignoring = true;
      continue;
    }
    ids.emplace(w);
  }
  return ids;
}

std::vector<LintFinding> Linter::run() {
  image_findings();
  warning_findings();
  std::unordered_map<std::int32_t, std::unordered_set<std::string>> ignored;
  std::vector<LintFinding> kept;
  for (LintFinding& f : findings_) {
    if (!f.error && f.line >= 1 && static_cast<std::size_t>(f.line) <= raw_.size()) {
      auto it = ignored.find(f.line);
      if (it == ignored.end()) {
        it = ignored.emplace(f.line, ignored_ids(raw_[static_cast<std::size_t>(f.line - 1)], tokens(f.line))).first;
      }
      if (it->second.count(f.id) != 0) continue;
    }
    kept.push_back(std::move(f));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const LintFinding& a, const LintFinding& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    return a.error && !b.error;
  });
  return kept;
}

}  // namespace

std::vector<LintFinding> lint_program(const std::string& description_name, const std::string& description,
                                      const std::string& source_name, const std::string& source) {
  return Linter(description_name, description, source_name, source).run();
}

LintFinding file_finding(const std::string& file, bool opened) {
  LintFinding f;
  f.file = file;
  f.code = opened ? "leitura" : "abertura";
  f.message = opened ? "nao foi possivel ler o arquivo" : "nao foi possivel abrir o arquivo";
  return f;
}

std::optional<std::string> lint_input(Run& run, const std::string& name, std::vector<LintFinding>& failures) {
  FileBytes file = run.read(name);
  if (file.read()) return std::move(file.bytes);
  failures.push_back(file_finding(name, file.status == ReadStatus::NotRead));
  return std::nullopt;
}

int run_lint(Run& run, const Args& args) {
  if (args.inputs.size() != 2) return run.usage("sao precisos a descricao e o fonte");
  LintFormat format;
  format.json = args.has("--json");
  format.brief = args.has("--breve");
  std::vector<LintFinding> findings;
  std::optional<std::string> description = lint_input(run, args.inputs[0], findings);
  std::optional<std::string> source = description ? lint_input(run, args.inputs[1], findings) : std::nullopt;
  if (description && source) findings = lint_program(args.inputs[0], *description, args.inputs[1], *source);
  run.out << format_lint(findings, format);
  for (const LintFinding& f : findings) {
    if (f.error) return 1;
  }
  return 0;
}

}  // namespace z7::tool
