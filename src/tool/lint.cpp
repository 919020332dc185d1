// t7tool lint's findings: runs the core's passes on the source under a recording reporter,
// keeps the first report of each line as its erro, placed at the token that causes it and
// with the text to write instead, checks the code words the image would take, and looks
// for the traps that assemble without a word (labels read as values, the 128-word image,
// names read as numbers, jumps by a constant or out of the image, LDL and LDH halves of
// two things). Reads the description and the source texts; writes the findings.
#include "tool/lint.hpp"

#include <algorithm>
#include <array>
#include <deque>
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
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"
#include "passes/passes.hpp"
#include "sim/simulator.hpp"
#include "tool/charset.hpp"
#include "tool/check.hpp"
#include "tool/findings.hpp"
#include "tool/lint_effects.hpp"
#include "tool/lint_slips.hpp"
#include "tool/near_names.hpp"

namespace z7::tool {

namespace {

// The Windows-1252 letters from 0xC0 on, without their accents.
constexpr char kPlainLetters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";

// The assembler's message in plain ASCII: its accented letters lose their accents.
std::string plain_message(int code) {
  // The message may span several console lines, which are joined with one space. Only bytes from
  // 0xC0 up go through the table, indexed by b - 0xC0: 0xE7 gives index 39, a plain c. Bytes below
  // 0xC0 are copied as they are.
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

using Token = SourceToken;

// An ajuda line that names no sure edit.
void add_help(Finding& f, std::string text) { f.help.push_back(Help{std::move(text), {}}); }

// An ajuda line and the edit it names, on the finding's line: the bytes [from, to) of the
// line as read written as `text`. The columns are bytes until the Linter counts them in
// characters, as it does the finding's own. The same words for another place of the line
// are one ajuda line with two fixes.
void add_fix(Finding& f, std::string label, std::size_t from, std::size_t to, std::string text) {
  Fix fix{f.line, static_cast<std::int32_t>(from) + 1, static_cast<std::int32_t>(to) + 1, std::move(text)};
  for (Help& h : f.help) {
    if (h.text != label) continue;
    h.fixes.push_back(std::move(fix));
    return;
  }
  f.help.push_back(Help{std::move(label), {std::move(fix)}});
}

bool has_help(const Finding& f, std::string_view text) {
  return std::any_of(f.help.begin(), f.help.end(), [text](const Help& h) { return h.text == text; });
}

// A label's DB line, as pass 2 reads it: its first operand.
struct LabelInfo {
  std::int32_t line = 0;           // the line that defines it first
  std::string_view first_operand;  // after DB, empty when there is none
  bool has_db = false;
  bool given = false;  // a DB gave it a value by the end of pass 2
};

// A line that begins with a bare name where pass 1 wants an instruction: a label written
// without its colon ("VOLTA   SUBI R1, #1"), or a mnemonic the description does not have.
struct LineStartName {
  std::int32_t line = 0;
  std::size_t finding = 0;          // its erro among the findings
  bool before_instruction = false;  // an instruction or DB follows it
  std::vector<std::int32_t> uses;   // the lines whose erro 112 it is, folded into its erro
};

// A source line as the avisos about its tokens read it, worked out once for all of them.
struct LineView {
  std::int32_t line = 0;
  std::vector<Token> tokens;
  const InstrDef* def = nullptr;  // its instruction
  bool db_line = false;
  bool has_error = false;              // an erro stands on it: only its label definitions count
  const SourceLine* here = nullptr;    // its code line
  RefRule rule = RefRule::Word;        // how its instruction takes a label reference
  std::size_t jump_operand = 0;        // a relative jump's target, its first constant or label,
  const Symbol* jump_label = nullptr;  // that label; jump_operand == tokens.size(): none
};

// What "; lint: ignora ID..." silences on its line and "; lint: ignora-arquivo ID..." in the
// whole file, and the names there that are no aviso's id.
struct Silences {
  struct UnknownName {
    std::int32_t line = 0;
    std::size_t offset = 0;  // in the line as read
    std::string written;
    std::string folded;  // in lower case, as the comment is read
  };
  std::unordered_set<std::string> file;
  std::unordered_map<std::int32_t, std::unordered_set<std::string>> on_line;
  std::vector<UnknownName> unknown;
};

class Linter {
 public:
  Linter(const std::string& description_name, const std::string& description, const std::string& source_name,
         const std::string& source);
  std::vector<Finding> run(const std::vector<std::string>& ignored);

  // One row an aviso, in the order of the guide: its id, the line that lint's help and the
  // guide give it, and the check that finds it, in the whole program or in each line. The
  // checks of the whole program run first, then those of each line, line by line, each kind
  // in the order of the rows: two avisos at one token come in that order.
  struct Warning {
    std::string_view id;
    std::string_view summary;
    void (Linter::*whole)();
    void (Linter::*each_line)(const LineView&);
    // Given only on a program that assembles without an erro: it reads what the program
    // does (the effect lines), which a program the assembler refuses does not have.
    bool assembled = false;
  };
  static const Warning kWarnings[];

 private:
  void read_lines(const std::string& source);
  std::vector<Token> tokens(std::int32_t line);
  void tokens_into(std::int32_t line, std::vector<Token>& out);
  std::int32_t token_end(std::int32_t line, std::int32_t column) const;
  std::int32_t column_of(const Report& r) const;
  std::int32_t stored_column(std::int32_t line, std::int32_t index) const;
  const InstrDef* instruction_of(std::int32_t line);
  std::string source_text(std::int32_t line, const Token& t) const;
  std::string description_line(const InstrDef& def);
  std::vector<std::string> checker_notes(const InstrDef& def);
  const CodeTemplate& template_of(const InstrDef& def);
  bool first_pass_accepts(std::string line) const;

  void collect_labels();
  void error_findings(const std::vector<Report>& reports);
  bool folded_use(const Report& r);
  void line_start_names();
  void error_finding(const Report& r, std::int32_t line);
  bool add_error_notes(const Report& r, Finding& f);
  bool slips_notes(const Report& r, const std::vector<Token>& ts, const InstrDef* def, Finding& f);
  void bad_format_notes(const Report& r, const std::vector<Token>& ts, const InstrDef* def, const Token* about,
                        Finding& f);
  void form_notes(const Report& r, const std::vector<Token>& ts, const InstrDef& def, Finding& f);
  void unknown_mnemonic_notes(const Report& r, const std::vector<Token>& ts, const Token& about, Finding& f);
  bool brought_word_notes(const Report& r, const std::vector<Token>& ts, const Token& about, Finding& f);
  const InstrDef* doing(Deed deed, int flag = -1, bool negated = false);
  bool operands_fit(const InstrDef& def, const std::vector<Token>& ts, const Token& mnemonic) const;
  std::vector<std::string> mnemonics_near(std::string_view written, bool close_only);
  std::string with_token(std::int32_t line, const Token& t, std::string_view text);
  std::string with_tokens(std::int32_t line, const std::vector<std::pair<std::size_t, std::string_view>>& written);
  std::string instruction_text_of(std::int32_t line,
                                  const std::vector<std::pair<std::size_t, std::string_view>>& written = {});
  void number_notes(const Token& about, Finding& f);
  void mnemonic_label_notes(const Token& about, Finding& f);
  void undeclared_label_notes(const Token& about, Finding& f);
  void db_without_label_notes(std::int32_t line, const std::vector<Token>& ts, Finding& f);
  void range_notes(const Report& r, const Token& t, Finding& f);

  void words_not_hex();
  void read_silences();

  // The checks of the avisos, one each, named in kWarnings.
  void beyond_image();
  void out_of_position();
  void label_value(const LineView& v);
  void absolute_jump(const LineView& v);
  void name_read_as_number(const LineView& v);
  void register_label(const LineView& v);
  void constant_jump(const LineView& v);
  void mixed_halves(const LineView& v);
  void jump_out_of_image(const LineView& v);
  void unknown_silenced_names();
  void unsigned_constant(const LineView& v);
  void value_as_address(const LineView& v);
  void runs_past_end();
  void unbalanced_stack();
  void code_end();
  void name_read_as_number_at(std::int32_t line, const Token& t);
  void label_value_at(std::int32_t line, const Token& t, std::string_view name, const LabelInfo& info, const Symbol& s);
  void absolute_jump_at(std::int32_t line, const Token& t, const InstrDef& def, const Symbol& s);

  void line_warnings();
  void view_line(std::int32_t line, LineView& v);
  RefRule rule_of(const InstrDef& def);

  // What the program does, read from the effect lines: only of a program that assembles.
  EffectReader* effects();
  std::size_t instruction_index(const InstrDef& def) const;
  int constant_index(const std::vector<Token>& ts, const Token& t) const;
  std::string field_facts(const InstrDef& def, int constant, std::size_t digits);
  std::string read_range(const InstrDef& def, int constant, int width);
  std::string form_of(const InstrDef& def);
  struct Flow;
  Flow& flow();
  bool may_return(std::uint16_t a);
  // What an address holds for the run: a word it does, data (a DB word, a data
  // instruction's word, a word of no instruction), a word whose effect is not known, or
  // nothing (empty memory).
  enum class FlowAt : std::uint8_t { Runs, Data, Unknown, Empty };
  FlowAt at(std::uint16_t a);
  FlowAt landing(std::uint16_t a, std::uint16_t& where);
  const WordEffect& effect_at(std::uint16_t a);
  std::string halt_name();
  void stack_finding(Flow& w, std::uint16_t address, int depth, std::int32_t witness,
                     std::pair<std::uint16_t, std::uint16_t> call);

  Finding& add(std::int32_t line, std::int32_t column, Severity severity, std::string code, std::string message);

  const std::string& description_name_;
  const std::string& description_;
  const std::string& source_name_;
  DescriptionScan scan_;
  const InstrList& instr_list_;
  Assembly run_;
  std::vector<std::string> raw_;              // each line as read
  std::vector<std::string> upper_;            // the same, upper-cased
  std::vector<const SourceLine*> code_line_;  // by line number: its code line, if any
  std::vector<bool> in_image_;                // by line number: one of the first 128 code lines
  std::unordered_map<std::string_view, LabelInfo> labels_;
  std::unordered_set<std::int32_t> error_lines_;
  std::unordered_set<std::int32_t> first_pass_error_lines_;  // where pass 1 left a line unread
  std::unordered_set<std::int32_t> undeclared_lines_;        // where a name is not declared
  std::unordered_map<std::string_view, LineStartName> line_start_names_;
  std::optional<NearNames> near_labels_;
  std::unordered_map<std::string, std::string> near_label_notes_;  // by name: its note, or ""
  std::optional<NearNames> near_mnemonics_;
  std::vector<std::string> sorted_mnemonics_;
  std::optional<std::vector<InstructionDeed>> deeds_;  // by instruction: what it does as a whole
  std::optional<std::unordered_map<std::int32_t, std::vector<std::string>>> checker_;
  std::unordered_map<const InstrDef*, std::int32_t> description_lines_;
  std::unordered_map<const InstrDef*, CodeTemplate> templates_;
  std::vector<std::int32_t> code_at_address_;  // by address: the first code line there, -1 for none
  // The reference rule of the instructions met, in a small table addressed by the record's
  // address (the records do not move): asked for every line with an instruction.
  struct RuleEntry {
    const InstrDef* def = nullptr;
    RefRule rule = RefRule::Word;
  };
  std::array<RuleEntry, 64> rules_{};
  // The last LDL of each register with a label reference, since its last LDH: line, operand.
  std::array<std::pair<std::int32_t, std::string_view>, 16> last_ldl_{};
  // The register loaded with the value of a label by a line (its line, 0 for none, and the
  // operand), while no other line has written it, no label stands between and no jump.
  struct ValueLoad {
    std::int32_t line = 0;
    std::size_t operand = 0;  // its offset in that line
    std::string_view label;
    std::int32_t second_line = 0;  // an LDH after an LDL of the same value: its line and operand
    std::size_t second_operand = 0;
  };
  std::array<ValueLoad, 16> value_loads_{};
  std::uint16_t value_loaded_ = 0;  // the registers of value_loads_ that hold a load
  bool clean_ = false;              // no erro: the program assembles, and the effect lines may be read
  std::unordered_map<const InstrDef*, std::size_t> instruction_indexes_;
  std::optional<EffectReader> effects_;
  std::unique_ptr<Flow> flow_;
  Silences silences_;
  TextOut scratch_console_;
  Reporter scratch_{scratch_console_};
  std::vector<Finding> findings_;
};

// Set before the program starts (constinit), so that lint_warnings() and lint's help may read
// it whatever the order in which the program's variables are set.
constinit const Linter::Warning Linter::kWarnings[] = {
    // clang-format off
    {"alem-da-imagem", "uma linha de codigo alem das 128 que a imagem .hex guarda",
     &Linter::beyond_image, nullptr},
    {"fora-de-posicao", "uma palavra da imagem fora do seu endereco (.ORG ou DB no codigo)",
     &Linter::out_of_position, nullptr},
    {"valor-de-rotulo", "um rotulo sem # que da o seu valor, 0000, e nao o endereco",
     nullptr, &Linter::label_value},
    {"valor-como-endereco", "o valor de um rotulo sem # lido depois como endereco (LD, ST)",
     nullptr, &Linter::value_as_address, true},
    {"salto-absoluto", "#ROTULO num campo de 12 bits, que toma o endereco e nao a distancia",
     nullptr, &Linter::absolute_jump},
    {"nome-lido-como-numero", "#NOME de um rotulo cujo nome e um numero (#ACH): vale o numero",
     nullptr, &Linter::name_read_as_number},
    {"rotulo-registrador", "um rotulo com nome de registrador (R1:), que so #R1 alcanca",
     nullptr, &Linter::register_label},
    {"constante-em-salto", "uma constante num salto relativo: e a distancia, e nao o destino",
     nullptr, &Linter::constant_jump},
    {"constante-sem-sinal", "uma constante negativa num campo lido sem sinal (ADDI R1, #-1)",
     nullptr, &Linter::unsigned_constant, true},
    {"ldl-ldh-misturados", "LDL e LDH de um registrador com as metades de dois numeros",
     nullptr, &Linter::mixed_halves},
    {"salto-fora-da-imagem", "um salto para fora da imagem .hex, ou para onde nao ha codigo",
     nullptr, &Linter::jump_out_of_image},
    {"sai-do-codigo", "um caminho sem HLT nem salto que passa da ultima instrucao",
     &Linter::runs_past_end, nullptr, true},
    {"pilha-desbalanceada", "PUSH e POP que nao se equilibram num caminho ate o RET",
     &Linter::unbalanced_stack, nullptr, true},
    {"fim-do-codigo", "um .CODE sem .ENDCODE, ou uma instrucao depois do .ENDCODE",
     &Linter::code_end, nullptr, true},
    {"ignora-desconhecido", "um nome que nao e aviso em \"; lint: ignora\" ou \"ignora-arquivo\"",
     &Linter::unknown_silenced_names, nullptr},
    // clang-format on
};

bool is_warning_id(std::string_view id) {
  return std::any_of(std::begin(Linter::kWarnings), std::end(Linter::kWarnings),
                     [id](const Linter::Warning& w) { return w.id == id; });
}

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
  for (std::size_t i = 0; i < scan_.instr_list.size(); ++i) instruction_indexes_.emplace(&scan_.instr_list[i], i);
  scratch_.record_and_continue();
  TextOut console;
  Reporter rep(console);
  rep.record_and_continue();
  read_lines(source);
  run_passes(instr_list_, SourceInput::text(source), run_, rep);
  code_line_.assign(raw_.size() + 2, nullptr);
  in_image_.assign(raw_.size() + 2, false);
  std::size_t k = 0;
  for (const SourceLine& l : run_.code_lines) {
    if (l.line_number > 0 && static_cast<std::size_t>(l.line_number) < code_line_.size()) {
      code_line_[static_cast<std::size_t>(l.line_number)] = &l;
      in_image_[static_cast<std::size_t>(l.line_number)] = k < kImageWords;
    }
    ++k;
  }
  collect_labels();
  error_findings(rep.reports());
}

// Each line's first report of the passes (the one z7ari would stop at there) as an erro
// at its line, with the assembler's message (its report text after it, unless that is
// the whole line), notes and ajuda. A use of a name whose definition lost its colon is
// told at the definition, not as an erro of its own.
void Linter::error_findings(const std::vector<Report>& reports) {
  std::vector<bool> told(raw_.size() + 2, false);
  for (const Report& r : reports) {
    if (r.kind != ReportKind::Coded) {
      findings_.push_back(file_finding(r.file, false));
      continue;
    }
    const std::int32_t line = r.line < 1 ? 1 : r.line;
    error_lines_.insert(line);
    if (r.source_offset >= 0) first_pass_error_lines_.insert(line);
    if (r.code == ERR_UNDECLARED_LABEL) undeclared_lines_.insert(line);
    if (r.line >= 1 && static_cast<std::size_t>(r.line) < told.size()) {
      if (told[static_cast<std::size_t>(r.line)]) continue;
      told[static_cast<std::size_t>(r.line)] = true;
    }
    if (folded_use(r)) continue;
    error_finding(r, line);
  }
  line_start_names();
}

void Linter::error_finding(const Report& r, std::int32_t line) {
  std::string message = plain_message(r.code);
  const bool whole_line = static_cast<std::size_t>(line) <= upper_.size() && r.text == upper_[line - 1];
  if (!r.text.empty() && !whole_line) message += " (" + r.text + ")";
  const std::size_t index = findings_.size();
  Finding& f = add(line, column_of(r), Severity::Error, std::to_string(r.code), std::move(message));
  const bool slipped = add_error_notes(r, f);
  // A bare name where a line's instruction stands; what it is shows once the uses of the
  // name are known.
  if (slipped || r.code != ERR_BAD_FORMAT || r.source_offset < 0 || static_cast<std::size_t>(line) > upper_.size()) {
    return;
  }
  std::vector<Token> ts = tokens(line);
  if (ts.empty() || ts[0].cls != TC_NAME || static_cast<std::int32_t>(ts[0].offset) != r.source_offset) return;
  auto [it, added] = line_start_names_.try_emplace(ts[0].text);
  if (!added) return;
  LineStartName& n = it->second;
  n.line = line;
  n.finding = index;
  n.before_instruction = ts.size() >= 2 && (ts[1].cls == TC_INSTRUCTION || ts[1].cls == TC_DB);
}

// An erro 112 on a name that a line begins with, bare: the erro of that line tells it.
bool Linter::folded_use(const Report& r) {
  if (r.code != ERR_UNDECLARED_LABEL || r.text.empty()) return false;
  std::string_view name = r.text;
  if (name.front() == '#') name.remove_prefix(1);
  auto it = line_start_names_.find(name);
  if (it == line_start_names_.end()) return false;
  it->second.uses.push_back(r.line);
  return true;
}

// A bare name at the start of a line that an instruction follows, or that other lines use,
// is a label without its colon; any other is taken for a mnemonic.
void Linter::line_start_names() {
  for (auto& [name, n] : line_start_names_) {
    if (!n.before_instruction && n.uses.empty()) continue;
    Finding& f = findings_[n.finding];
    const std::string written = raw_[static_cast<std::size_t>(n.line - 1)].substr(f.column - 1, name.size());
    f.notes.clear();
    f.help.clear();
    const auto name_end = static_cast<std::size_t>(f.column - 1) + name.size();
    if (!n.uses.empty()) {
      std::sort(n.uses.begin(), n.uses.end());
      std::string lines;
      for (std::size_t i = 0; i < n.uses.size() && i < 10; ++i) {
        lines += (i == 0 ? "" : i + 1 == n.uses.size() ? " e " : ", ") + std::to_string(n.uses[i]);
      }
      if (n.uses.size() > 10) lines += " e mais " + std::to_string(n.uses.size() - 10);
      f.notes.push_back(joined({"sem os dois pontos, ", written, " nao e um rotulo: por isso ",
                                n.uses.size() == 1 ? "a linha " : "as linhas ", lines,
                                n.uses.size() == 1 ? ", que o usa, da" : ", que o usam, dao", " o erro 112"}));
    } else {
      f.notes.push_back(written + " esta onde a linha tem a sua instrucao, e nao e uma instrucao de " +
                        description_name_);
    }
    add_fix(f, joined({"um rotulo termina em dois pontos: ", written, ":"}), name_end, name_end, ":");
  }
}

void Linter::read_lines(const std::string& source) {
  LineReader reader{std::string(source)};
  std::string line;
  // The raw copy is stored before the line is folded in place, so raw_ and upper_ have the same
  // indexes: line n is at n - 1 in both.
  while (fetch_line(line, reader) == 0) {
    raw_.push_back(line);
    uppercase_source(line);
    upper_.push_back(line);
  }
}

std::vector<Token> Linter::tokens(std::int32_t line) {
  std::vector<Token> out;
  tokens_into(line, out);
  return out;
}

// The tokens of `line` into `out`, whose room a caller walking every line keeps.
void Linter::tokens_into(std::int32_t line, std::vector<Token>& out) {
  out.clear();
  if (line < 1 || static_cast<std::size_t>(line) > upper_.size()) return;
  const std::string& text = upper_[static_cast<std::size_t>(line - 1)];
  std::size_t position = 0;
  TokenClass previous = TC_LINE_START;
  for (std::string_view t = next_token(text, position); !t.empty(); t = next_token(text, position)) {
    TokenClass cls = classify_token(t, instr_list_, scratch_, line);
    out.push_back(Token{static_cast<std::size_t>(t.data() - text.data()), t, cls, previous});
    if (cls == TC_COMMENT) break;
    previous = cls;
  }
}

// The byte column past the token that begins at byte `column` of `line`, or `column` where
// no token begins.
std::int32_t Linter::token_end(std::int32_t line, std::int32_t column) const {
  if (line < 1 || static_cast<std::size_t>(line) > upper_.size() || column < 1) return column;
  const std::string& text = upper_[static_cast<std::size_t>(line - 1)];
  std::size_t position = static_cast<std::size_t>(column - 1);
  if (position >= text.size()) return column;
  const std::string_view t = next_token(text, position);
  if (t.empty() || t.data() != text.data() + column - 1) return column;
  return column + static_cast<std::int32_t>(t.size());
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

// The definition of the first instruction token on the line; null when there is none or the line
// lies outside the source.
const InstrDef* Linter::instruction_of(std::int32_t line) {
  for (const Token& t : tokens(line)) {
    if (t.cls == TC_INSTRUCTION) return instr_list_.find_instr(t.text);
  }
  return nullptr;
}

// The token as the student wrote it (the case of the line as read).
std::string Linter::source_text(std::int32_t line, const Token& t) const {
  // The line must exist and t must come from tokens(line); neither is checked here.
  return raw_[static_cast<std::size_t>(line - 1)].substr(t.offset, t.text.size());
}

// The line as read with token `t` written as `text`, without its comment: its tokens in
// the student's case, a blank after a label, an instruction or DB, ", " between operands.
std::string Linter::with_token(std::int32_t line, const Token& t, std::string_view text) {
  return with_tokens(line, {{t.offset, text}});
}

// The line from its instruction on, without its comment: "PUSH R2" for "SUB: PUSH R2 ; guarda";
// with the tokens at the offsets of `written` written as their texts.
std::string Linter::instruction_text_of(std::int32_t line,
                                        const std::vector<std::pair<std::size_t, std::string_view>>& written) {
  std::string text = with_tokens(line, written);
  const std::vector<Token> ts = tokens(line);
  if (!ts.empty() && ts[0].cls == TC_LABEL_DEF && text.size() > ts[0].text.size()) {
    text.erase(0, ts[0].text.size() + 1);
  }
  return text;
}

// The same with each token at an offset of `written` written as its text; the first of
// them becomes the line's instruction when it was not.
std::string Linter::with_tokens(std::int32_t line,
                                const std::vector<std::pair<std::size_t, std::string_view>>& written) {
  const std::string& raw = raw_[static_cast<std::size_t>(line - 1)];
  std::string out;
  bool after_it = false;  // the token before is the first of `written`, the line's instruction
  for (const Token& k : tokens(line)) {
    if (k.cls == TC_COMMENT) break;
    const char separator = token_separator(k.cls, k.previous);
    if (!out.empty()) out += separator == ',' && !after_it ? ", " : " ";
    after_it = !written.empty() && k.offset == written.front().first;
    std::string_view text = std::string_view(raw).substr(k.offset, k.text.size());
    for (const auto& [offset, replacement] : written) {
      if (offset == k.offset) text = replacement;
    }
    out += text;
  }
  return out;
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
      (*checker_)[f.line].push_back(joined({severity_name(f.severity), ": ", f.message}));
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

const CodeTemplate& Linter::template_of(const InstrDef& def) {
  auto [it, added] = templates_.try_emplace(&def);
  if (added) it->second = model_template(def);
  return it->second;
}

// Whether pass 1 reads `line` alone without an error: what a mended line is tried with.
bool Linter::first_pass_accepts(std::string line) const {
  Assembly alone;
  TextOut console;
  Reporter rep(console);
  preprocess(SourceInput::text(std::move(line)), instr_list_, alone.all_lines, alone.symbol_list, alone.marks, rep);
  return !rep.failed();
}

// Every label's first definition and the first operand of its DB line; then whether
// each one has a value after pass 2, in pass 2's order: a constant gives one in pass 1,
// "#NAME" the named address, a bare name the value the named label held when the line
// was taken (so a chain of names is not followed forward).
void Linter::collect_labels() {
  // Pointers to the mapped values stay valid while labels_ grows, because an unordered_map does
  // not move its elements on a rehash.
  std::vector<LabelInfo*> by_name_operand;
  for (std::size_t i = 0; i < upper_.size(); ++i) {
    const auto line = static_cast<std::int32_t>(i + 1);
    std::vector<Token> ts = tokens(line);
    if (ts.empty() || ts[0].cls != TC_LABEL_DEF) continue;
    std::string_view name = ts[0].text.substr(0, ts[0].text.size() - 1);
    auto [it, added] = labels_.try_emplace(name);
    // For a label defined twice the first definition stands and the later line is ignored, its DB
    // included.
    if (!added) continue;
    LabelInfo& info = it->second;
    info.line = line;
    if (ts.size() >= 2 && ts[1].cls == TC_DB) {
      info.has_db = true;
      if (ts.size() >= 3 && ts[2].cls != TC_COMMENT) info.first_operand = ts[2].text;
      info.given = ts.size() >= 3 && ts[2].cls == TC_CONSTANT;
      // An operand that is a name is settled in the second loop, since it may refer to a label
      // further down.
      if (ts.size() >= 3 && ts[2].cls == TC_NAME) by_name_operand.push_back(&info);
    }
  }
  // The order is that of the source lines. With "A: DB B", "B: DB C" and "C: DB #5", C has its
  // value from the first loop; A then looks at B, which has none yet, and stays without one; B
  // looks at C and gets one.
  for (LabelInfo* info : by_name_operand) {
    std::string_view operand = info->first_operand;
    if (operand.front() == '#') {
      info->given = labels_.count(operand.substr(1)) != 0;
    } else if (auto target = labels_.find(operand); target != labels_.end()) {
      info->given = target->second.given;
    }
  }
}

// A finding at byte `column` of `line`; its end is its token's unless a check sets it.
Finding& Linter::add(std::int32_t line, std::int32_t column, Severity severity, std::string code, std::string message) {
  Finding f;
  f.severity = severity;
  f.code = std::move(code);
  f.file = source_name_;
  f.line = line;
  f.column = column;
  f.message = std::move(message);
  if (line >= 1 && static_cast<std::size_t>(line) <= raw_.size()) {
    f.echo = true;
    f.source_line = raw_[static_cast<std::size_t>(line - 1)];
  }
  findings_.push_back(std::move(f));
  return findings_.back();
}

// The notes and ajuda of an erro: a slip that causes it (true then), else by its code,
// about the token at its column.
bool Linter::add_error_notes(const Report& r, Finding& f) {
  std::vector<Token> ts = tokens(r.line);
  const InstrDef* def = instruction_of(r.line);
  if (slips_notes(r, ts, def, f)) return true;
  const Token* about = nullptr;
  for (const Token& t : ts) {
    if (static_cast<std::int32_t>(t.offset) + 1 == f.column) about = &t;
  }
  switch (r.code) {
    case ERR_BAD_FORMAT: bad_format_notes(r, ts, def, about, f); break;
    case ERR_NOT_HEX:
    case ERR_NOT_BINARY:
      if (about != nullptr) number_notes(*about, f);
      break;
    case ERR_DB_WITHOUT_LABEL: db_without_label_notes(r.line, ts, f); break;
    case ERR_UNDECLARED_LABEL:
      if (about != nullptr) undeclared_label_notes(*about, f);
      break;
    case ERR_RANGE_4:
    case ERR_RANGE_8:
    case ERR_RANGE_12:
    case ERR_RANGE_16:
      if (about != nullptr) range_notes(r, *about, f);
      break;
    case ERR_INSTR_POSITION:
      if (about != nullptr && about->cls == TC_INSTRUCTION) mnemonic_label_notes(*about, f);
      break;
    case ERR_FIELD_NOT_FOUND:
      if (def != nullptr) {
        for (std::string& note : checker_notes(*def)) f.notes.push_back(std::move(note));
      }
      break;
    default: break;
  }
  return false;
}

// The slips of a line (a comment begun with //, a constant without #, R16, ...) that stand
// at or before the token the report is about, or anywhere among the operands a count of
// pass 1 is about: the erro moves to the first of them, each gives its ajuda, and when the
// line so mended still does not pass pass 1, the form of its instruction is the last.
bool Linter::slips_notes(const Report& r, const std::vector<Token>& ts, const InstrDef* def, Finding& f) {
  if (r.code != ERR_BAD_FORMAT && r.code != ERR_UNDECLARED_LABEL && r.code != ERR_INSTR_POSITION &&
      r.code != ERR_CONST_POSITION) {
    return false;
  }
  if (r.line < 1 || static_cast<std::size_t>(r.line) > raw_.size()) return false;
  const std::string& raw = raw_[static_cast<std::size_t>(r.line - 1)];
  // A DB line's operands are read one by one: its slips are all named at once.
  const bool db_line = std::any_of(ts.begin(), ts.end(), [](const Token& t) { return t.cls == TC_DB; });
  const bool count_check =
      db_line || (r.code == ERR_BAD_FORMAT && r.source_offset >= 0 && r.text == upper_[r.line - 1]);
  const auto at = static_cast<std::size_t>(f.column - 1);
  std::vector<Slip> slips;
  for (std::size_t i = 0; i < ts.size() && ts[i].cls != TC_COMMENT; ++i) {
    if (!count_check && ts[i].offset > at) break;
    std::optional<Slip> s = slip_of(ts, i, raw);
    if (!s) continue;
    slips.push_back(std::move(*s));
    if (slips.back().kind == SlipKind::CommentMarker) break;
  }
  if (slips.empty()) return false;
  f.column = static_cast<std::int32_t>(slips.front().from) + 1;
  f.end_column = static_cast<std::int32_t>(slips.front().to) + 1;
  if (db_line && slips.size() > 1) {
    std::string list;
    for (const Slip& s : slips) list += (list.empty() ? "" : ", ") + std::string(raw.substr(s.from, s.to - s.from));
    f.notes.push_back("os operandos deste DB a corrigir: " + list);
  }
  for (const Slip& s : slips) {
    if (s.sure) {
      add_fix(f, s.help, s.from, s.to, s.replacement);
    } else if (!has_help(f, s.help)) {
      add_help(f, s.help);
    }
  }
  if (r.source_offset >= 0 && r.code == ERR_BAD_FORMAT && def != nullptr && !first_pass_accepts(mended(raw, slips))) {
    add_help(f, "a forma e: " + form_of(*def));
  }
  return true;
}

// An instruction with the wrong operands: what it expects, at the operand that breaks its
// form. A first word that is no instruction: the mnemonics near it. A name after .ORG.
void Linter::bad_format_notes(const Report& r, const std::vector<Token>& ts, const InstrDef* def, const Token* about,
                              Finding& f) {
  if (def != nullptr) return form_notes(r, ts, *def, f);
  if (about == nullptr || about->cls != TC_NAME) return;
  if (about->previous == TC_LINE_START || about->previous == TC_LABEL_DEF) {
    return unknown_mnemonic_notes(r, ts, *about, f);
  }
  if (about->previous == TC_ORG) add_help(f, "o endereco de .ORG e uma constante: .ORG #100H, por exemplo");
}

// The form of a line's instruction, and a mnemonic near it that the line's operands fit
// (JMPD for JMP VOLTA). The erro stands at the first operand beyond the counts, or at a
// name that the instruction does not take, else at the mnemonic (an operand is missing).
void Linter::form_notes(const Report& r, const std::vector<Token>& ts, const InstrDef& def, Finding& f) {
  f.notes.push_back(
      def.Nome + " espera " + counted(def.Reg, "registrador", "registradores", "nenhum registrador") + " e " +
      (def.Label != 0 ? counted(def.Const, "constante ou rotulo", "constantes ou rotulos", "nenhuma constante")
                      : counted(def.Const, "constante", "constantes", "nenhuma constante")) +
      " (" + description_line(def) + ")");
  const Token* mnemonic = nullptr;
  if (r.source_offset >= 0 && r.text == upper_[r.line - 1]) {
    std::int32_t registers = 0;
    std::int32_t constants = 0;
    const Token* cause = nullptr;
    for (const Token& t : ts) {
      if (t.cls == TC_INSTRUCTION) mnemonic = &t;
      if (mnemonic == nullptr || cause != nullptr) continue;
      if (t.cls == TC_REGISTER && ++registers > def.Reg) cause = &t;
      if (t.cls == TC_CONSTANT && ++constants > def.Const) cause = &t;
      if (t.cls == TC_NAME && def.Label != 0 && ++constants > def.Const) cause = &t;
      if (t.cls == TC_NAME && def.Label == 0 && constants < def.Const) cause = &t;
    }
    if (cause != nullptr) f.column = static_cast<std::int32_t>(cause->offset) + 1;
  } else {
    for (const Token& t : ts) {
      if (t.cls == TC_INSTRUCTION) mnemonic = &t;
    }
  }
  add_help(f, "a forma e: " + form_of(def));
  if (mnemonic == nullptr) return;
  for (const std::string& near : mnemonics_near(mnemonic->text, true)) {
    std::string line = with_token(r.line, *mnemonic, near);
    const InstrDef* other = instr_list_.find_instr(near);
    if (other == nullptr || !operands_fit(*other, ts, *mnemonic) || !first_pass_accepts(line)) continue;
    add_fix(f, joined({"ou talvez ", near, ": ", line}), mnemonic->offset, mnemonic->offset + mnemonic->text.size(),
            near);
    break;
  }
}

// A first word that is no instruction of the description: a word brought from another
// machine, by what the description's instructions do; else the mnemonics near it, those
// that the line's operands fit offered.
void Linter::unknown_mnemonic_notes(const Report& r, const std::vector<Token>& ts, const Token& about, Finding& f) {
  f.notes.push_back(source_text(r.line, about) + " nao e uma instrucao de " + description_name_);
  const bool brought = brought_word_notes(r, ts, about, f);
  std::vector<std::string> fitting;
  std::vector<std::string> others;
  std::string fitting_line;
  for (const std::string& near : mnemonics_near(about.text, false)) {
    std::string line = with_token(r.line, about, near);
    const InstrDef* def = instr_list_.find_instr(near);
    if (def != nullptr && operands_fit(*def, ts, about) && first_pass_accepts(line)) {
      if (fitting.empty()) fitting_line = line;
      fitting.push_back(near);
    } else {
      others.push_back(near);
    }
  }
  std::vector<std::string> all = fitting;
  all.insert(all.end(), others.begin(), others.end());
  if (all.size() > 3) all.resize(3);
  if (all.empty()) return;
  std::string list;
  for (const std::string& n : all) list += (list.empty() ? "" : ", ") + n;
  f.notes.push_back("instrucoes parecidas: " + list);
  // The word's meaning comes before its spelling: JNZ is no JND.
  if (!fitting.empty() && !brought) {
    add_fix(f, "talvez " + fitting.front() + ": " + fitting_line, about.offset, about.offset + about.text.size(),
            fitting.front());
  }
}

// Whether the line's operands after its mnemonic are those `def` takes: its registers, and
// its constants (labels, where it takes one).
bool Linter::operands_fit(const InstrDef& def, const std::vector<Token>& ts, const Token& mnemonic) const {
  std::int32_t registers = 0;
  std::int32_t constants = 0;
  bool names = false;
  for (const Token& t : ts) {
    if (t.cls == TC_COMMENT) break;
    if (t.offset <= mnemonic.offset) continue;
    if (t.cls == TC_REGISTER) ++registers;
    if (t.cls == TC_CONSTANT) ++constants;
    if (t.cls == TC_NAME) {
      ++constants;
      names = true;
    }
  }
  return registers == def.Reg && constants == def.Const && (!names || def.Label != 0);
}

// The first instruction that does `deed` (a JumpIf on `flag`, set or clear), by its effect.
const InstrDef* Linter::doing(Deed deed, int flag, bool negated) {
  EffectReader* e = effects();
  if (e == nullptr) return nullptr;
  if (!deeds_) {
    deeds_.emplace();
    for (std::size_t i = 0; i < instr_list_.size(); ++i) deeds_->push_back(e->deed(i));
  }
  for (std::size_t i = 0; i < deeds_->size(); ++i) {
    const InstructionDeed& d = (*deeds_)[i];
    if (d.deed == deed && (deed != Deed::JumpIf || (d.flag == flag && d.negated == negated))) return &instr_list_[i];
  }
  return nullptr;
}

namespace {

// The words students bring from other machines, by what they mean there.
enum class Brought : std::uint8_t {
  Call,
  Return,
  Halt,
  Jump,
  Move,
  Load,
  Store,
  Increment,
  Decrement,
  Equal,
  NotEqual,
  Less,
  Greater
};

struct BroughtWord {
  std::string_view word;
  Brought meaning;
};

constexpr BroughtWord kBroughtWords[] = {
    // clang-format off
    {"CALL", Brought::Call}, {"JSR", Brought::Call}, {"BSR", Brought::Call},
    {"RETURN", Brought::Return}, {"RTS", Brought::Return}, {"RETN", Brought::Return},
    {"STOP", Brought::Halt}, {"END", Brought::Halt}, {"HALT", Brought::Halt},
    {"JUMP", Brought::Jump}, {"GOTO", Brought::Jump}, {"BRA", Brought::Jump},
    {"MOVE", Brought::Move}, {"LOAD", Brought::Load}, {"STORE", Brought::Store},
    {"INC", Brought::Increment}, {"DEC", Brought::Decrement},
    {"BEQ", Brought::Equal}, {"JEQ", Brought::Equal}, {"JE", Brought::Equal}, {"JZ", Brought::Equal},
    {"BNE", Brought::NotEqual}, {"JNE", Brought::NotEqual}, {"JNZ", Brought::NotEqual}, {"BNZ", Brought::NotEqual},
    {"JLT", Brought::Less}, {"BLT", Brought::Less}, {"JL", Brought::Less},
    {"JGT", Brought::Greater}, {"BGT", Brought::Greater}, {"JG", Brought::Greater},
    // clang-format on
};

// What each does there, as the note says it.
std::string_view meaning_text(Brought b) {
  switch (b) {
    case Brought::Call: return "chama uma subrotina";
    case Brought::Return: return "volta da subrotina";
    case Brought::Halt: return "para o programa";
    case Brought::Jump: return "salta sempre";
    case Brought::Move: return "copia um registrador";
    case Brought::Load: return "le a memoria";
    case Brought::Store: return "grava na memoria";
    case Brought::Increment: return "soma 1";
    case Brought::Decrement: return "subtrai 1";
    case Brought::Equal: return "salta se iguais";
    case Brought::NotEqual: return "salta se diferentes";
    case Brought::Less: return "salta se menor";
    case Brought::Greater: return "salta se maior";
  }
  return {};
}

Deed deed_of(Brought b) {
  switch (b) {
    case Brought::Call: return Deed::Call;
    case Brought::Return: return Deed::Return;
    case Brought::Halt: return Deed::Halt;
    case Brought::Jump: return Deed::Jump;
    case Brought::Move: return Deed::Move;
    case Brought::Load: return Deed::Load;
    case Brought::Store: return Deed::Store;
    case Brought::Increment: return Deed::AddConstant;
    case Brought::Decrement: return Deed::SubConstant;
    default: return Deed::JumpIf;
  }
}

}  // namespace

// A word brought from another machine (CALL, INC, JLT...): the instruction of this
// description that does what it does there, found from the effect lines, with the line
// written with it where the line's operands fit; the comparisons as the compare and the
// jump that do them. False when the word is none of them or nothing here does it.
bool Linter::brought_word_notes(const Report& r, const std::vector<Token>& ts, const Token& about, Finding& f) {
  const auto* brought = std::find_if(std::begin(kBroughtWords), std::end(kBroughtWords),
                                     [&about](const BroughtWord& b) { return b.word == about.text; });
  if (brought == std::end(kBroughtWords)) return false;
  const Brought b = brought->meaning;
  std::vector<const Token*> registers;
  const Token* target = nullptr;
  std::size_t operands = 0;
  for (const Token& t : ts) {
    if (t.cls == TC_COMMENT) break;
    if (t.offset <= about.offset) continue;
    ++operands;
    if (t.cls == TC_REGISTER) registers.push_back(&t);
    if ((t.cls == TC_NAME || t.cls == TC_CONSTANT) && target == nullptr) target = &t;
  }
  const std::string written = source_text(r.line, about);
  const std::string there = "em outras maquinas " + written + " " + std::string(meaning_text(b));
  const std::size_t from = about.offset;
  const std::size_t to = about.offset + about.text.size();
  auto text_of = [this, &r](const Token* t) { return t == nullptr ? std::string() : source_text(r.line, *t); };
  if (b < Brought::Increment) {
    const InstrDef* def = doing(deed_of(b));
    if (def == nullptr) return false;
    f.notes.push_back(there + "; aqui e " + def->Nome);
    const std::string line = with_token(r.line, about, def->Nome);
    if (operands_fit(*def, ts, about) && first_pass_accepts(line)) {
      add_fix(f, joined({"talvez ", def->Nome, ": ", line}), from, to, def->Nome);
    } else {
      add_help(f, joined({"a forma de ", def->Nome, " e: ", form_of(*def)}));
    }
    return true;
  }
  if (b == Brought::Increment || b == Brought::Decrement) {
    const InstrDef* def = doing(deed_of(b));
    if (def == nullptr) return false;
    f.notes.push_back(there + "; aqui e " + def->Nome + " com a constante 1");
    if (registers.size() != 1 || operands != 1) {
      add_help(f, joined({"a forma de ", def->Nome, " e: ", form_of(*def)}));
      return true;
    }
    const std::string reg = text_of(registers.front());
    const std::string line =
        with_tokens(r.line, {{about.offset, def->Nome}, {registers.front()->offset, reg + ", #1"}});
    if (!first_pass_accepts(line)) return true;
    const std::string label = joined({"talvez ", def->Nome, " ", reg, ", #1"});
    add_fix(f, label, from, to, def->Nome);
    const std::size_t end = registers.front()->offset + registers.front()->text.size();
    add_fix(f, label, end, end, ", #1");
    return true;
  }
  // The comparisons: the compare, then the jump on the flag that answers.
  const InstrDef* compare = doing(Deed::Compare);
  const InstrDef* on_zero = doing(Deed::JumpIf, sim::kFlagZ, false);
  const InstrDef* on_negative = doing(Deed::JumpIf, sim::kFlagN, false);
  const InstrDef* on_nonzero = doing(Deed::JumpIf, sim::kFlagZ, true);
  const InstrDef* always = doing(Deed::Jump);
  const InstrDef* jump = b == Brought::Equal                           ? on_zero
                         : b == Brought::Less || b == Brought::Greater ? on_negative
                         : on_nonzero != nullptr                       ? on_nonzero
                                                                       : on_zero;
  if (compare == nullptr || jump == nullptr || (jump == on_zero && b == Brought::NotEqual && always == nullptr)) {
    return false;
  }
  std::string a = registers.size() == 2 ? text_of(registers[0]) : "Rn";
  std::string c = registers.size() == 2 ? text_of(registers[1]) : "Rm";
  // The compare just before the jump, past blank and comment lines: its registers.
  for (std::int32_t k = r.line - 1; registers.empty() && k >= 1; --k) {
    const std::vector<Token> before = tokens(k);
    const auto first = std::find_if(before.begin(), before.end(), [](const Token& t) { return t.cls != TC_LABEL_DEF; });
    if (first == before.end() || first->cls == TC_COMMENT) continue;
    std::vector<std::string> compared;
    for (auto t = first; first->cls == TC_INSTRUCTION && t != before.end(); ++t) {
      if (t->cls == TC_REGISTER) compared.push_back(source_text(k, *t));
    }
    if (instruction_of(k) == compare && compared.size() == 2) {
      a = compared[0];
      c = compared[1];
    }
    break;
  }
  const std::string x = target != nullptr ? text_of(target) : "DESTINO";
  const std::string& cmp = compare->Nome;
  const std::string& j = jump->Nome;
  std::string how;
  switch (b) {
    case Brought::Equal:
      how = joined({cmp, " ", a, ", ", c, " e depois ", j, " ", x, " (", a, " - ", c, " deu 0)"});
      break;
    case Brought::Less:
      how = joined(
          {cmp, " ", a, ", ", c, " e depois ", j, " ", x, " (", a, " - ", c, " deu negativo: ", a, " < ", c, ")"});
      break;
    case Brought::Greater:
      how = joined({cmp, " ", c, ", ", a, ", ao contrario, e depois ", j, " ", x, " (", c, " - ", a,
                    " deu negativo: ", a, " > ", c, ")"});
      break;
    default:
      how = jump != on_zero ? joined({cmp, " ", a, ", ", c, " e depois ", j, " ", x})
                            : joined({cmp, " ", a, ", ", c, ", depois ", j, " SEGUE, ", always->Nome, " ", x,
                                      " e SEGUE: na linha seguinte (", j, " salta o ", always->Nome, " se iguais)"});
      break;
  }
  // Where the line is the jump alone, after its compare, and one jump does it: the jump.
  const std::string line = with_token(r.line, about, j);
  if (b != Brought::Greater && (b != Brought::NotEqual || jump != on_zero) && registers.empty() &&
      operands_fit(*jump, ts, about) && first_pass_accepts(line)) {
    f.notes.push_back(there + "; aqui: " + how);
    add_fix(f, joined({"talvez ", j, ": ", line, ", depois de ", cmp, " ", a, ", ", c}), from, to, j);
  } else {
    f.notes.push_back(there);
    add_help(f, "escreva " + how);
  }
  return true;
}

// The reachable mnemonics near `written`, nearest first: one or two edits away, or a
// prefix of it (RET for RETURN) or it a prefix of them (JMPD for JMP). `close_only`
// keeps one edit and the prefixes.
std::vector<std::string> Linter::mnemonics_near(std::string_view written, bool close_only) {
  if (!near_mnemonics_) {
    near_mnemonics_.emplace();
    for (const InstrDef& d : instr_list_) {
      if (!is_reachable(instr_list_, d)) continue;
      near_mnemonics_->add(d.Nome);
      sorted_mnemonics_.push_back(d.Nome);
    }
    std::sort(sorted_mnemonics_.begin(), sorted_mnemonics_.end());
  }
  std::vector<std::pair<std::size_t, std::string>> ranked;  // 1 and 2: edits; 3: a prefix
  for (const std::string& n : near_mnemonics_->nearest(written, 8)) {
    const std::size_t d = std::max<std::size_t>(1, edit_distance(written, n, 2));
    if (!close_only || d <= 1) ranked.emplace_back(d == 1 ? 1 : 2, n);
  }
  // A prefix counts when it holds at least half the letters of the longer name, and two.
  for (std::size_t k = written.size() - 1; k >= 2 && 2 * k >= written.size(); --k) {
    if (const InstrDef* d = instr_list_.find_instr(written.substr(0, k));
        d != nullptr && is_reachable(instr_list_, *d)) {
      ranked.emplace_back(3, d->Nome);
    }
  }
  if (written.size() >= 2) {
    auto it = std::lower_bound(sorted_mnemonics_.begin(), sorted_mnemonics_.end(), written);
    for (std::size_t taken = 0;
         it != sorted_mnemonics_.end() && taken < 8 && it->compare(0, written.size(), written) == 0; ++it, ++taken) {
      if (*it != written && 2 * written.size() >= it->size()) ranked.emplace_back(3, *it);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [rank, n] : ranked) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
  }
  return out;
}

// A "#NAME" that is no number of its base: NAME is a label, read as a number.
void Linter::number_notes(const Token& about, Finding& f) {
  if (about.text.size() <= 1 || about.text.front() != '#') return;
  auto label = labels_.find(about.text.substr(1));
  if (label != labels_.end()) {
    f.notes.push_back(std::string(about.text.substr(1)) + " e um rotulo (linha " + std::to_string(label->second.line) +
                      "), mas um nome terminado em " + about.text.back() +
                      " depois de # e lido como numero; renomeie o rotulo");
  }
}

// fim-do-codigo: a .CODE whose .ENDCODE never comes, at the .CODE; else the first
// instruction after the .ENDCODE that is run (not a data instruction), at it. The
// assembler takes both as code: the .ENDCODE marks where the student meant it to end.
void Linter::code_end() {
  std::int32_t code = 0;
  std::int32_t end = 0;
  for (const SourceLine& l : run_.all_lines) {
    const std::string_view text = l.text();
    if (code == 0 && text == ".CODE") code = l.line_number;
    if (end == 0 && text == ".ENDCODE") end = l.line_number;
  }
  if (code == 0) return;
  if (end == 0) {
    std::int32_t last = code;
    for (const SourceLine& l : run_.code_lines) last = std::max(last, l.line_number);
    Finding& f = add(code, stored_column(code, 0), Severity::Warning, "fim-do-codigo",
                     ".CODE sem .ENDCODE: o fim do codigo nao esta marcado");
    add_help(f, "ponha .ENDCODE depois da ultima instrucao (linha " + std::to_string(last) + ")");
    return;
  }
  EffectReader* e = effects();
  for (const SourceLine& l : run_.code_lines) {
    if (l.line_number <= end) continue;
    const InstrDef* def = instruction_of(l.line_number);
    if (def == nullptr || (e != nullptr && e->instruction(instruction_index(*def)).data)) continue;
    Finding& f = add(l.line_number, stored_column(l.line_number, 0), Severity::Warning, "fim-do-codigo",
                     "uma instrucao depois do .ENDCODE (linha " + std::to_string(end) + ")");
    f.notes.push_back("ela e montada como codigo, no endereco seguinte ao da instrucao de antes");
    add_help(f, "ponha as instrucoes antes do .ENDCODE, e depois dele so os dados (DB)");
    return;
  }
}

// A label named like a mnemonic (SUB:), read as that instruction where it is used: the
// name is taken, and one that is free is offered.
void Linter::mnemonic_label_notes(const Token& about, Finding& f) {
  auto label = labels_.find(about.text);
  if (label == labels_.end()) return;
  std::string other;
  for (char digit = '1'; digit <= '9' && other.empty(); ++digit) {
    std::string name = std::string(about.text) + digit;
    if (labels_.count(name) == 0 && instr_list_.find_instr(name) == nullptr) other = std::move(name);
  }
  f.notes.push_back(std::string(about.text) + " e o nome de uma instrucao: o rotulo " + std::string(about.text) +
                    ": (linha " + std::to_string(label->second.line) + ") e lido aqui como a instrucao");
  if (!other.empty()) {
    add_help(f, joined({"de outro nome ao rotulo, aqui e na linha ", std::to_string(label->second.line), ": ", other}));
  }
}

// A name no line declares: the declared labels near it (the same name, used again, is
// looked up once).
void Linter::undeclared_label_notes(const Token& about, Finding& f) {
  if (!near_labels_) {
    near_labels_.emplace();
    for (const Symbol& s : run_.symbol_list) {
      if (!s.name.empty() && labels_.count(s.name) != 0) near_labels_->add(s.name);
    }
  }
  std::string_view name = about.text.front() == '#' ? about.text.substr(1) : about.text;
  auto [known, added] = near_label_notes_.try_emplace(std::string(name));
  if (added) {
    std::string list;
    for (const std::string& n : near_labels_->nearest(name)) {
      auto info = labels_.find(n);
      list += (list.empty() ? "" : ", ") + n +
              (info == labels_.end() ? std::string() : " (linha " + std::to_string(info->second.line) + ")");
    }
    if (!list.empty()) known->second = "nomes declarados parecidos: " + list;
  }
  if (!known->second.empty()) f.notes.push_back(known->second);
}

// A DB without its label: the label alone on the line before, or the form.
void Linter::db_without_label_notes(std::int32_t line, const std::vector<Token>& ts, Finding& f) {
  std::size_t db = 0;
  while (db < ts.size() && ts[db].cls != TC_DB) ++db;
  if (db == ts.size()) return;
  std::string db_text = source_text(line, ts[db]);
  for (std::size_t k = db + 1; k < ts.size() && ts[k].cls != TC_COMMENT; ++k) {
    db_text += (k == db + 1 ? " " : ", ") + source_text(line, ts[k]);
  }
  for (std::int32_t before = line - 1; before >= 1; --before) {
    std::vector<Token> previous = tokens(before);
    if (previous.empty() || previous[0].cls == TC_COMMENT) continue;
    const bool alone = previous[0].cls == TC_LABEL_DEF && (previous.size() == 1 || previous[1].cls == TC_COMMENT);
    if (!alone) break;
    const std::string label = source_text(before, previous[0]);
    f.notes.push_back("o rotulo " + label + " esta sozinho na linha " + std::to_string(before) +
                      ": ali ele nao da nome a este DB");
    add_help(f, joined({"o rotulo e o DB ficam na mesma linha: ", label, " ", db_text}));
    return;
  }
  add_help(f, "um DB leva um rotulo na mesma linha: NOME: " + db_text);
}

// 114 to 117: the headline tells the real range of the field (or of a relative jump), and
// a note quotes the assembler, whose text says another range and the value in hexadecimal.
void Linter::range_notes(const Report& r, const Token& t, Finding& f) {
  const InstrDef* def = instruction_of(r.line);
  const std::string written = source_text(r.line, t);
  const bool is_name = t.cls == TC_NAME;
  const std::string assembler = "o z7ari diz \"" + f.message + "\", com o valor em hexadecimal";
  if (r.code == ERR_RANGE_12 && is_name && def != nullptr && is_relative_jump(def->Nome)) {
    // A jump to a label beyond the reach of its displacement.
    const SourceLine* here = code_line_[static_cast<std::size_t>(r.line)];
    const Symbol* target = run_.symbol_list.find_symbol(t.text.front() == '#' ? t.text.substr(1) : t.text);
    if (here == nullptr || target == nullptr) return;
    std::int32_t d = jump_displacement(hex_value(target->address), hex_value(here->address));
    f.message = joined({"a distancia de ", def->Nome, " ate ", target->name, ", ", std::to_string(d),
                        ", nao cabe num salto relativo: de ", std::to_string(kMinJumpDisplacement), " a ",
                        std::to_string(kMaxJumpDisplacement)});
    f.notes.push_back(def->Nome + " no endereco " + std::string(here->address) + " salta para " +
                      std::string(target->name) + " no endereco " + std::string(target->address));
    f.notes.push_back(assembler);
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
      f.message = joined({shown, " nao cabe numa palavra de ", std::to_string(4 * field.digits), " bits de DB", range});
    } else {
      const std::string facts = field_facts(*def, constant_index(tokens(r.line), t), field.digits);
      f.message = joined(
          {shown, " nao cabe no campo de ", std::to_string(4 * field.digits), " bits de ", def->Nome, ": ", facts});
    }
    f.notes.push_back(assembler);
  }
}

// An erro 105 where a code line of the image is no word of four hexadecimal digits (and
// no report of its line tells why already).
void Linter::words_not_hex() {
  const std::size_t in_image = std::min(run_.code_lines.size(), kImageWords);
  for (std::size_t k = 0; k < in_image; ++k) {
    const SourceLine& l = run_.code_lines[k];
    if ((l.code.size() == 4 && is_hex_text(l.code)) || error_lines_.count(l.line_number) != 0) continue;
    Finding& f = add(l.line_number, stored_column(l.line_number, 0), Severity::Error, std::to_string(ERR_NOT_HEX),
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
  Finding& f =
      add(first_out.line_number, stored_column(first_out.line_number, 0), Severity::Warning, "alem-da-imagem",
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
      // After a line that pass 1 did not read to its end, or one with a name that is not
      // declared (a word the student did not mean, which may count as a data word), the
      // addresses say nothing.
      if (previous != nullptr && (first_pass_error_lines_.count(previous->line_number) != 0 ||
                                  undeclared_lines_.count(previous->line_number) != 0)) {
        break;
      }
      Finding& f = add(l.line_number, stored_column(l.line_number, 0), Severity::Warning, "fora-de-posicao",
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

// The avisos of each line, in the order of kWarnings, with one view of the line for all.
void Linter::line_warnings() {
  LineView v;
  for (std::size_t i = 0; i < upper_.size(); ++i) {
    view_line(static_cast<std::int32_t>(i + 1), v);
    for (const Warning& w : kWarnings) {
      if (w.each_line != nullptr && (clean_ || !w.assembled)) (this->*w.each_line)(v);
    }
  }
}

// What the avisos read of a line: its tokens, its instruction, whether an erro stands on
// it, and of a relative jump of a line without an erro, the operand that is its target:
// the first constant, or the first name of a declared label.
void Linter::view_line(std::int32_t line, LineView& v) {
  v.line = line;
  tokens_into(line, v.tokens);
  v.def = nullptr;
  v.db_line = false;
  for (const Token& t : v.tokens) {
    if (t.cls == TC_INSTRUCTION) v.def = instr_list_.find_instr(t.text);
    if (t.cls == TC_DB) v.db_line = true;
  }
  v.has_error = error_lines_.count(line) != 0;
  v.here = code_line_[static_cast<std::size_t>(line)];
  v.rule = v.def == nullptr ? RefRule::Word : rule_of(*v.def);
  v.jump_operand = v.tokens.size();
  v.jump_label = nullptr;
  if (v.has_error || v.here == nullptr || v.rule != RefRule::Displacement) return;
  for (std::size_t i = 0; i < v.tokens.size(); ++i) {
    const Token& t = v.tokens[i];
    if (t.cls == TC_CONSTANT) {
      v.jump_operand = i;
      return;
    }
    if (t.cls != TC_NAME) continue;
    std::string_view name = t.text.front() == '#' ? t.text.substr(1) : t.text;
    const Symbol* s = run_.symbol_list.find_symbol(name);
    if (s == nullptr || labels_.count(name) == 0) continue;
    v.jump_operand = i;
    v.jump_label = s;
    return;
  }
}

RefRule Linter::rule_of(const InstrDef& def) {
  RuleEntry& e = rules_[(reinterpret_cast<std::uintptr_t>(&def) / sizeof(InstrDef)) % rules_.size()];
  if (e.def != &def) {
    e.def = &def;
    e.rule = reference_rule(def.Nome);
  }
  return e.rule;
}

// constante-em-salto: a relative jump whose operand is a constant, which is the
// displacement and not the target.
void Linter::constant_jump(const LineView& v) {
  if (v.jump_operand == v.tokens.size() || v.jump_label != nullptr) return;
  const Token& t = v.tokens[v.jump_operand];
  // A label's name read as a number is nome-lido-como-numero's, not this one's.
  if (t.text.size() > 1 && t.text.front() == '#' && labels_.count(t.text.substr(1)) != 0) return;
  const std::int32_t line = v.line;
  const InstrDef& def = *v.def;
  const SourceLine& here = *v.here;
  const int width = constant_width(template_of(def), 0);
  if (width <= 0) return;
  const std::int32_t value = parse_constant(t.text, scratch_, line).value_or(0);
  const std::int64_t displacement = field_displacement(value, width);
  const std::string target = hex_text(jump_target(hex_value(here.address), displacement), 4);
  Finding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "constante-em-salto",
                   source_text(line, t) + " em " + def.Nome + " e a distancia do salto, e nao o endereco de destino");
  f.notes.push_back(joined({def.Nome, " no endereco ", here.address, " vai para ", here.address, " + 1 + (",
                            std::to_string(displacement), ") = ", target}));
  const Symbol* there = nullptr;
  for (const Symbol& s : run_.symbol_list) {
    if (!s.name.empty() && s.address == target && labels_.count(s.name) != 0) {
      there = &s;
      break;
    }
  }
  if (there != nullptr) {
    add_fix(f,
            joined({"use um rotulo, e o montador calcula a distancia: ", def.Nome, " ", std::string_view(there->name)}),
            t.offset, t.offset + t.text.size(), std::string(there->name));
  } else {
    add_help(f, joined({"use um rotulo: ponha NOME: na linha de destino e escreva ", def.Nome,
                        " NOME, e o montador calcula a "
                        "distancia"}));
  }
}

// salto-fora-da-imagem: a relative jump of the image whose target is a code line that the
// image leaves out, or an address that holds no code line.
void Linter::jump_out_of_image(const LineView& v) {
  if (v.jump_operand == v.tokens.size()) return;
  const std::int32_t line = v.line;
  if (!in_image_[static_cast<std::size_t>(line)]) return;  // the jump itself is left out
  const Token& t = v.tokens[v.jump_operand];
  const InstrDef& def = *v.def;
  const SourceLine& here = *v.here;
  const Symbol* label = v.jump_label;
  std::int32_t target = 0;
  std::string about;  // the label it names, as "LONGE, "
  if (t.cls == TC_CONSTANT) {
    const int width = constant_width(template_of(def), 0);
    if (width <= 0) return;
    const std::int64_t d = field_displacement(parse_constant(t.text, scratch_, line).value_or(0), width);
    target = jump_target(hex_value(here.address), d);
  } else if (label != nullptr) {
    target = hex_value(label->address);
  } else {
    return;
  }
  if (code_at_address_.empty()) {
    code_at_address_.assign(0x10000, -1);
    std::int32_t k = 0;
    for (const SourceLine& l : run_.code_lines) {
      std::int32_t& first = code_at_address_[static_cast<std::size_t>(hex_value(l.address) & 0xFFFF)];
      if (first < 0) first = k;
      ++k;
    }
  }
  const std::int32_t there_index = code_at_address_[static_cast<std::size_t>(target & 0xFFFF)];
  if (there_index >= 0 && static_cast<std::size_t>(there_index) < kImageWords) return;
  if (label != nullptr) about = std::string(label->name) + ", ";
  const std::string address = hex_text(target, 4);
  if (there_index < 0) {
    Finding& f =
        add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "salto-fora-da-imagem",
            joined({def.Nome, " salta para ", about, "o endereco ", address, ", onde nao ha linha de codigo"}));
    f.notes.push_back("o processador executaria ali o que houver na memoria");
    return;
  }
  const SourceLine& there = run_.code_lines[static_cast<std::size_t>(there_index)];
  Finding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "salto-fora-da-imagem",
                   joined({def.Nome, " salta para ", about, "a linha ", std::to_string(there.line_number),
                           " (endereco ", address, "), que a imagem .hex deixa de fora"}));
  f.notes.push_back(
      joined({"a imagem guarda so as primeiras ", std::to_string(kImageWords), " linhas de codigo; a linha ",
              std::to_string(there.line_number), " e a ", std::to_string(there_index + 1), "a linha de codigo"}));
}

// ldl-ldh-misturados: an LDH of a label reference after the LDL of the same register with
// another reference (another name, or the same name in the other form): the two halves
// are of two different numbers. Kept per register from its LDL to its next LDH.
void Linter::mixed_halves(const LineView& v) {
  const RefRule rule = v.rule;
  if (v.has_error || (rule != RefRule::LowByte && rule != RefRule::HighByte)) return;
  const std::int32_t line = v.line;
  int reg = -1;
  const Token* operand = nullptr;
  for (const Token& t : v.tokens) {
    if (t.cls == TC_REGISTER && reg < 0) reg = register_number(t.text);
    if ((t.cls == TC_NAME || t.cls == TC_CONSTANT) && operand == nullptr) operand = &t;
  }
  if (reg < 0) return;
  auto& last = last_ldl_[static_cast<std::size_t>(reg)];
  const bool reference = operand != nullptr && operand->cls == TC_NAME;
  if (rule == RefRule::LowByte) {
    last = reference ? std::make_pair(line, operand->text) : std::make_pair(0, std::string_view());
    return;
  }
  const auto [ldl_line, low] = last;
  last = {0, std::string_view()};
  if (ldl_line == 0 || !reference || operand->text == low) return;
  const std::string high = source_text(line, *operand);
  const std::string r = "R" + std::to_string(reg);
  auto half = [](std::string_view ref) {
    return ref.front() == '#' ? "o endereco de " + std::string(ref.substr(1)) : "o valor de " + std::string(ref);
  };
  Finding& f = add(line, static_cast<std::int32_t>(operand->offset) + 1, Severity::Warning, "ldl-ldh-misturados",
                   joined({"LDH ", r, " toma a parte alta de ", high, ", e o LDL ", r, " da linha ",
                           std::to_string(ldl_line), " a parte baixa de ", low}));
  f.notes.push_back(joined({r, " fica com metades de dois numeros: ", half(operand->text), " e ", half(low)}));
  add_fix(f, joined({"escreva as duas com o mesmo operando: LDH ", r, ", ", low}), operand->offset,
          operand->offset + operand->text.size(), std::string(low));
}

// rotulo-registrador: a label named as a register, which no bare name reaches.
// Its label definitions, in a line with an erro too.
void Linter::register_label(const LineView& v) {
  for (const Token& t : v.tokens) {
    if (t.cls != TC_LABEL_DEF) continue;
    std::string_view name = t.text.substr(0, t.text.size() - 1);
    if (!is_register(name)) continue;
    Finding& f = add(v.line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "rotulo-registrador",
                     "o rotulo " + std::string(name) + " tem nome de registrador: " + std::string(name) +
                         " sem # e sempre o registrador");
    f.notes.push_back("so #" + std::string(name) + " chega ao rotulo; de outro nome a ele");
  }
}

// nome-lido-como-numero: "#NAME" of a label, whose text after # is a valid number.
void Linter::name_read_as_number(const LineView& v) {
  if (v.has_error) return;
  for (const Token& t : v.tokens) {
    if (t.cls == TC_CONSTANT) name_read_as_number_at(v.line, t);
  }
}

void Linter::name_read_as_number_at(std::int32_t line, const Token& t) {
  if (t.text.size() <= 1 || t.text.front() != '#') return;
  auto label = labels_.find(t.text.substr(1));
  if (label == labels_.end()) return;
  const Symbol* s = run_.symbol_list.find_symbol(label->first);
  std::int32_t value = parse_constant(t.text, scratch_, line).value_or(0);
  Finding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "nome-lido-como-numero",
                   source_text(line, t) + " e lido como o numero " + std::to_string(value) +
                       ", e nao como o endereco do rotulo " + std::string(label->first) +
                       (s == nullptr ? std::string() : " (" + std::string(s->address) + ")"));
  f.notes.push_back("o texto depois de # e um numero valido; renomeie o rotulo (linha " +
                    std::to_string(label->second.line) + ")");
}

// valor-de-rotulo: a label's bare name, outside a relative jump, for a label that no DB
// gave a value by the end of pass 2.
void Linter::label_value(const LineView& v) {
  if (v.has_error || v.rule == RefRule::Displacement || (v.def == nullptr && !v.db_line)) return;
  for (const Token& t : v.tokens) {
    if (t.cls != TC_NAME || t.text.front() == '#') continue;
    auto label = labels_.find(t.text);
    const Symbol* s = run_.symbol_list.find_symbol(t.text);
    if (label != labels_.end() && s != nullptr && !label->second.given) {
      label_value_at(v.line, t, t.text, label->second, *s);
    }
  }
}

void Linter::label_value_at(std::int32_t line, const Token& t, std::string_view name, const LabelInfo& info,
                            const Symbol& s) {
  Finding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "valor-de-rotulo",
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
void Linter::absolute_jump(const LineView& v) {
  if (v.has_error || v.def == nullptr || v.rule != RefRule::Word) return;
  for (const Token& t : v.tokens) {
    if (t.cls != TC_NAME || t.text.front() != '#') continue;
    const std::string_view name = t.text.substr(1);
    const Symbol* s = run_.symbol_list.find_symbol(name);
    if (s != nullptr && labels_.count(name) != 0) absolute_jump_at(v.line, t, *v.def, *s);
  }
}

void Linter::absolute_jump_at(std::int32_t line, const Token& t, const InstrDef& def, const Symbol& s) {
  const std::array<const std::string*, 4> cod{&def.Cod1, &def.Cod2, &def.Cod3, &def.Cod4};
  bool twelve = false;
  for (std::size_t slot = 0; slot < cod.size(); ++slot) {
    const ConstantField* field = constant_field(*cod[slot]);
    twelve = twelve || (field != nullptr && field->digits == 3 && is_fillable_placeholder(*cod[slot], slot));
  }
  if (!twelve) return;
  Finding& f = add(line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "salto-absoluto",
                   source_text(line, t) + " da a " + def.Nome + " o endereco absoluto " + std::string(s.address) +
                       ", e nao um deslocamento");
  f.notes.push_back("so os seis saltos relativos (JND, JZD, JCD, JVD, JMPD, JSRD) recebem o deslocamento ate o rotulo");
  f.notes.push_back("o campo de 12 bits de " + def.Nome + " esta em " + description_line(def));
}

// The comments "; lint: ignora ID..." and "; lint: ignora-arquivo ID...": every word after
// the keyword is an id, read in lower case; a word that is no aviso's id is kept with its
// place. Only a line that names "LINT:" after a ";" can hold one.
void Linter::read_silences() {
  for (std::size_t i = 0; i < upper_.size(); ++i) {
    const std::size_t semicolon = upper_[i].find(kCommentStart);
    if (semicolon == std::string::npos || upper_[i].find("LINT:", semicolon) == std::string::npos) continue;
    const auto line = static_cast<std::int32_t>(i + 1);
    const std::vector<Token> ts = tokens(line);
    if (ts.empty() || ts.back().cls != TC_COMMENT) continue;
    const std::string& raw = raw_[i];
    std::string comment = raw.substr(ts.back().offset);
    for (char& c : comment) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::size_t at = comment.find("lint:");
    if (at == std::string::npos) continue;
    std::size_t position = at + 5;
    std::unordered_set<std::string>* into = nullptr;
    for (std::string_view w = next_token(comment, position); !w.empty(); w = next_token(comment, position)) {
      if (into == nullptr) {
        if (w == "ignora") {
          into = &silences_.on_line[line];
        } else if (w == "ignora-arquivo") {
          into = &silences_.file;
        } else {
          break;
        }
        continue;
      }
      into->emplace(w);
      if (is_warning_id(w)) continue;
      const std::size_t offset = ts.back().offset + static_cast<std::size_t>(w.data() - comment.data());
      silences_.unknown.push_back({line, offset, raw.substr(offset, w.size()), std::string(w)});
    }
  }
}

// ignora-desconhecido: a name in "; lint: ignora" or "; lint: ignora-arquivo" that is no
// aviso's id, and so silences nothing; the ids nearest to it.
void Linter::unknown_silenced_names() {
  if (silences_.unknown.empty()) return;
  NearNames ids;
  std::string all;
  for (const Warning& w : kWarnings) {
    ids.add(w.id);
    all += joined({all.empty() ? "" : ", ", w.id});
  }
  for (const Silences::UnknownName& u : silences_.unknown) {
    Finding& f = add(u.line, static_cast<std::int32_t>(u.offset) + 1, Severity::Warning, "ignora-desconhecido",
                     u.written + " nao e o nome de um aviso: o comentario nao o cala");
    const std::vector<std::string> near = ids.nearest(u.folded);
    if (near.empty()) {
      f.notes.push_back("os avisos sao: " + all);
      continue;
    }
    std::string list;
    for (const std::string& n : near) list += (list.empty() ? "" : ", ") + n;
    f.notes.push_back("avisos parecidos: " + list);
    add_fix(f, "talvez " + near.front(), u.offset, u.offset + u.written.size(), near.front());
  }
}

EffectReader* Linter::effects() {
  if (!effects_) effects_.emplace(scan_);
  return effects_->any_stated() ? &*effects_ : nullptr;
}

std::size_t Linter::instruction_index(const InstrDef& def) const { return instruction_indexes_.at(&def); }

// Which constant operand of its line token `t` is: the constants and names after the
// instruction, counted in order; -1 for none.
int Linter::constant_index(const std::vector<Token>& ts, const Token& t) const {
  int j = -1;
  bool after = false;
  for (const Token& k : ts) {
    if (k.cls == TC_INSTRUCTION) after = true;
    if (!after || (k.cls != TC_CONSTANT && k.cls != TC_NAME)) continue;
    ++j;
    if (k.offset == t.offset) return j;
  }
  return -1;
}

// What the assembler takes in a field of `digits` and, when the effect of the instruction
// reads constant `constant` with or without its sign, the values it reads there: "o
// montador aceita de -8 a 15, e ADDI le o campo de 0 a 15". Only the first part where the
// effect says nothing of it ("de -8 a 15").
std::string Linter::field_facts(const InstrDef& def, int constant, std::size_t digits) {
  std::string accepted = "de " + std::to_string(field_min(digits)) + " a " + std::to_string(field_max(digits));
  const std::string read = read_range(def, constant, static_cast<int>(4 * digits));
  if (read.empty()) return accepted;
  return joined({"o montador aceita ", accepted, ", e ", def.Nome, " le o campo ", read});
}

// The values the effect of the instruction reads in the field of constant `constant`
// (`width` bits, or any width when 0), "de 0 a 15" or "de -8 a 7"; "" when it reads it
// only as bits, when the field has 16 bits (all its values are words) or the effect is
// not known.
std::string Linter::read_range(const InstrDef& def, int constant, int width) {
  EffectReader* e = effects();
  if (e == nullptr || constant < 0) return "";
  const InstructionEffect& ie = e->instruction(instruction_index(def));
  if (!ie.known || static_cast<std::size_t>(constant) >= ie.constants.size()) return "";
  const ConstantReading& c = ie.constants[static_cast<std::size_t>(constant)];
  if ((width != 0 && c.width != width) || c.width == 0 || c.width >= 16) return "";
  const std::int64_t top = std::int64_t{1} << c.width;
  if (c.reading == FieldReading::Unsigned) return "de 0 a " + std::to_string(top - 1);
  if (c.reading == FieldReading::Signed) return "de " + std::to_string(-top / 2) + " a " + std::to_string(top / 2 - 1);
  return "";
}

// The form of the instruction, with the values it reads in each constant field.
std::string Linter::form_of(const InstrDef& def) {
  std::vector<std::string> reads;
  reads.reserve(static_cast<std::size_t>(std::max(def.Const, 0)));
  for (int j = 0; j < def.Const; ++j) reads.push_back(read_range(def, j, 0));
  return instruction_form(def, reads);
}

// constante-sem-sinal: a negative constant in a field that the effect of the instruction
// reads without sign, where it is the number 2^width above it (#-1 in four bits is 15).
void Linter::unsigned_constant(const LineView& v) {
  if (v.has_error || v.def == nullptr || v.here == nullptr) return;
  if (std::none_of(v.tokens.begin(), v.tokens.end(),
                   [](const Token& t) { return t.cls == TC_CONSTANT && t.text.size() > 2 && t.text[1] == '-'; })) {
    return;
  }
  EffectReader* e = effects();
  if (e == nullptr) return;
  const std::size_t index = instruction_index(*v.def);
  const InstructionEffect& ie = e->instruction(index);
  if (!ie.known) return;
  for (const Token& t : v.tokens) {
    if (t.cls != TC_CONSTANT) continue;
    const int j = constant_index(v.tokens, t);
    if (j < 0 || static_cast<std::size_t>(j) >= ie.constants.size()) continue;
    const ConstantReading& c = ie.constants[static_cast<std::size_t>(j)];
    if (c.reading != FieldReading::Unsigned || c.width >= 16) continue;
    const std::int64_t value = parse_constant(t.text, scratch_, v.line).value_or(0);
    if (value >= 0) continue;
    const std::int64_t read = value + (std::int64_t{1} << c.width);
    const std::string written = source_text(v.line, t);
    const std::string& name = v.def->Nome;
    std::string action;
    switch (c.use) {
      case sim::Code::Add: action = "soma " + std::to_string(read); break;
      case sim::Code::Sub: action = "subtrai " + std::to_string(read); break;
      case sim::Code::Shl:
      case sim::Code::Shr:
      case sim::Code::Asr: action = "desloca " + std::to_string(read) + " bits"; break;
      case sim::Code::In:
      case sim::Code::StoreOut: action = "usa a porta " + std::to_string(read); break;
      default: action = "usa " + std::to_string(read); break;
    }
    Finding& f = add(v.line, static_cast<std::int32_t>(t.offset) + 1, Severity::Warning, "constante-sem-sinal",
                     joined({written, " em ", name, " vale ", std::to_string(read), ": ", name, " ", action, ", e nao ",
                             std::to_string(value)}));
    const auto digits = static_cast<std::size_t>(c.width / 4);
    f.notes.push_back(
        joined({field_facts(*v.def, j, digits), ": ", written, " fica ", hex_text(read, digits), " no campo de ",
                std::to_string(c.width), " bits (", description_name_, ":", std::to_string(ie.line), ")"}));
    const std::optional<std::size_t> turned = e->opposite(index, j);
    const InstrDef* other = turned ? &scan_.instr_list[*turned] : nullptr;
    const Token* mnemonic = nullptr;
    for (const Token& k : v.tokens) {
      if (k.cls == TC_INSTRUCTION) mnemonic = &k;
    }
    std::int64_t low = 0;
    std::int64_t high = 0;
    if (other != nullptr && mnemonic != nullptr && constant_range(*other, j, low, high) && -value >= low &&
        -value <= high) {
      const std::string negated = "#" + std::to_string(-value);
      const std::string label = joined({"escreva ", other->Nome, " com ", negated, ": ",
                                        with_tokens(v.line, {{mnemonic->offset, other->Nome}, {t.offset, negated}})});
      add_fix(f, label, mnemonic->offset, mnemonic->offset + mnemonic->text.size(), other->Nome);
      add_fix(f, label, t.offset, t.offset + t.text.size(), negated);
    } else {
      add_help(f, joined({"escreva o valor de 0 a ", std::to_string((std::int64_t{1} << c.width) - 1),
                          " que quer: ", written, " e o mesmo que #", std::to_string(read)}));
    }
  }
}

// The program as the run goes through it, from its words as the machine loads them: what
// each address holds and does, where the run reaches from address 0, and which addresses
// reach a return (a word that takes PC from the top of the stack) without a call between.
constexpr std::size_t kAddresses = 0x10000;

// The program as the run goes through it, from its words as the machine loads them: what
// each address holds and does, where the run reaches from address 0, and which addresses
// reach a return (a word that takes PC from the top of the stack) without a call between.
struct Linter::Flow {
  bool ready = false;  // the program loaded and its words' effects can be read
  std::unique_ptr<sim::Machine> machine;
  std::deque<WordEffect> effects;       // of the addresses looked at, which keep their places
  std::vector<std::int32_t> effect_of;  // by address: its entry in `effects`, -1 before
  std::vector<std::uint8_t> at;         // by address: what at() found there + 1, 0 before
  std::vector<std::int32_t> next_used;  // by address: the first from it on that holds a word, -1 for none (landing)
  bool zero_is_nothing = false;         // the word 0000 of empty memory does nothing but move on
  std::vector<bool> reached;            // from address 0
  std::vector<bool> returns_from;       // reaches a return
  std::vector<std::pair<std::uint16_t, std::uint16_t>> calls;  // target, the call's address

  std::int32_t line(std::uint16_t a) const { return machine->source_line(a); }
};

Linter::FlowAt Linter::at(std::uint16_t a) {
  Flow& w = *flow_;
  std::uint8_t& known = w.at[a];
  if (known != 0) return static_cast<FlowAt>(known - 1);
  FlowAt here = FlowAt::Unknown;
  const std::int32_t line = w.line(a);
  if (line == 0) {
    here = w.machine->memory(a) != 0 ? FlowAt::Data : FlowAt::Empty;
  } else if (const InstrDef* def = instruction_of(line);
             def != nullptr && effects_->instruction(instruction_index(*def)).data) {
    here = FlowAt::Data;  // a line of a data instruction (WORD), whatever instruction its word reads as
  } else {
    const WordEffect& we = effect_at(a);
    here = !we.runs ? FlowAt::Data : we.known ? FlowAt::Runs : FlowAt::Unknown;
  }
  known = static_cast<std::uint8_t>(static_cast<int>(here) + 1);
  return here;
}

const WordEffect& Linter::effect_at(std::uint16_t a) {
  Flow& w = *flow_;
  std::int32_t& known = w.effect_of[a];
  if (known < 0) {
    known = static_cast<std::int32_t>(w.effects.size());
    w.effects.push_back(effects_->word(w.machine->memory(a), a));
  }
  return w.effects[static_cast<std::size_t>(known)];
}

// Where the run lands when it goes on from the word before `a`: `a` itself, or, across
// empty memory whose words do nothing, the first word after it; `where` is set. Empty
// memory to the end, where the run would go round to the start, is Empty.
Linter::FlowAt Linter::landing(std::uint16_t a, std::uint16_t& where) {
  Flow& w = *flow_;
  where = a;
  const FlowAt here = at(a);
  if (here != FlowAt::Empty) return here;
  if (w.next_used.empty()) {
    w.next_used.assign(kAddresses + 1, -1);
    for (std::size_t k = kAddresses; k-- > 0;) {
      const auto address = static_cast<std::uint16_t>(k);
      const bool used = w.line(address) != 0 || w.machine->memory(address) != 0;
      w.next_used[k] = used ? static_cast<std::int32_t>(k) : w.next_used[k + 1];
    }
  }
  const std::int32_t next = w.next_used[a];
  if (next < 0) return FlowAt::Empty;
  if (!w.zero_is_nothing) return FlowAt::Unknown;
  where = static_cast<std::uint16_t>(next);
  return at(where);
}

// Whether a return (a word that takes PC from the top of the stack) is reached from `a`
// without a call between (a call steps to its return address, taken to come back): worked
// out backwards from the returns over the whole program, the first time it is asked.
bool Linter::may_return(std::uint16_t a) {
  Flow& w = *flow_;
  if (!w.returns_from.empty()) return w.returns_from[a];
  // The code addresses, as the machine holds them (a later line at an address wins).
  std::vector<std::pair<std::uint16_t, std::uint16_t>> back;  // to, from
  std::vector<std::uint16_t> work;
  w.returns_from.assign(kAddresses, false);
  for (const SourceLine& l : run_.code_lines) {
    const auto from = static_cast<std::uint16_t>(hex_value(l.address) & 0xFFFF);
    if (w.line(from) != l.line_number) continue;
    const WordEffect& we = effect_at(from);
    if (!we.known) continue;
    if (we.returns && !w.returns_from[from]) {
      w.returns_from[from] = true;
      work.push_back(from);
    }
    std::uint16_t to = 0;
    if (we.falls && landing(static_cast<std::uint16_t>(from + 1), to) == FlowAt::Runs) back.emplace_back(to, from);
    if (we.call_return) {
      if (landing(*we.call_return, to) == FlowAt::Runs) back.emplace_back(to, from);
      continue;
    }
    for (std::uint16_t t : we.jumps) back.emplace_back(t, from);
  }
  std::sort(back.begin(), back.end());
  while (!work.empty()) {
    const std::uint16_t to = work.back();
    work.pop_back();
    for (auto it = std::lower_bound(back.begin(), back.end(), std::make_pair(to, std::uint16_t{0}));
         it != back.end() && it->first == to; ++it) {
      if (w.returns_from[it->second]) continue;
      w.returns_from[it->second] = true;
      work.push_back(it->second);
    }
  }
  return w.returns_from[a];
}

Linter::Flow& Linter::flow() {
  if (flow_) return *flow_;
  flow_ = std::make_unique<Flow>();
  Flow& w = *flow_;
  EffectReader* e = effects();
  if (!clean_ || e == nullptr) return w;
  w.machine = std::make_unique<sim::Machine>(description_);
  if (w.machine->has_errors() || w.machine->load(run_)) return w;
  w.ready = true;
  w.effect_of.assign(kAddresses, -1);
  w.at.assign(kAddresses, 0);
  const WordEffect zero = e->word(0, 0);
  w.zero_is_nothing = zero.known && zero.falls && zero.jumps.empty() && !zero.halts && !zero.lost && !zero.returns &&
                      zero.written == 0 && !zero.stores && zero.sp_change == 0;
  std::vector<std::uint16_t> work;
  // Forwards from address 0.
  w.reached.assign(kAddresses, false);
  if (at(0) != FlowAt::Runs) return w;
  w.reached[0] = true;
  work.push_back(0);
  while (!work.empty()) {
    const std::uint16_t a = work.back();
    work.pop_back();
    const WordEffect& we = effect_at(a);
    auto visit = [&](std::uint16_t next, bool landed) {
      std::uint16_t to = next;
      if ((landed ? landing(next, to) : at(next)) != FlowAt::Runs || w.reached[to]) return;
      w.reached[to] = true;
      work.push_back(to);
    };
    if (we.falls) visit(static_cast<std::uint16_t>(a + 1), true);
    for (std::uint16_t t : we.jumps) visit(t, false);
    if (we.call_return && !we.jumps.empty()) {
      w.calls.emplace_back(we.jumps.front(), a);
      if (may_return(we.jumps.front())) visit(*we.call_return, true);
    }
  }
  std::sort(w.calls.begin(), w.calls.end());
  return w;
}

// The name of an instruction that halts and takes no operand (HLT), or "".
std::string Linter::halt_name() {
  for (const InstrDef& d : instr_list_) {
    if (d.Reg != 0 || d.Const != 0 || !is_reachable(instr_list_, d)) continue;
    const std::string word = code_text(template_of(d));
    if (word.size() != 4 || !is_hex_text(word)) continue;
    const WordEffect we = effects_->word(static_cast<std::uint16_t>(hex_value(word)), 0);
    if (we.known && we.halts && !we.falls && we.jumps.empty() && !we.lost && !we.returns) return d.Nome;
  }
  return "";
}

// sai-do-codigo: a line reached from the start after which the run goes on into data or
// into empty memory to its end (no HLT, no jump), or comes back from a call there: at
// that line.
void Linter::runs_past_end() {
  Flow& w = flow();
  if (!w.ready) return;
  std::string halt;
  bool halt_known = false;
  std::unordered_set<std::int32_t> told;
  for (std::size_t i = 0; i < w.reached.size(); ++i) {
    if (!w.reached[i]) continue;
    const auto a = static_cast<std::uint16_t>(i);
    const WordEffect& we = effect_at(a);
    std::uint16_t next = 0;
    FlowAt there_is = FlowAt::Runs;
    bool after_call = false;
    if (we.falls) there_is = landing(static_cast<std::uint16_t>(a + 1), next);
    if (there_is != FlowAt::Data && there_is != FlowAt::Empty && we.call_return && !we.jumps.empty() &&
        may_return(we.jumps.front())) {
      there_is = landing(*we.call_return, next);
      after_call = true;
    }
    const std::int32_t line = w.line(a);
    if ((there_is != FlowAt::Data && there_is != FlowAt::Empty) || line < 1 ||
        static_cast<std::size_t>(line) > upper_.size() || !told.insert(line).second) {
      continue;
    }
    const std::string address = hex_text(next, 4);
    std::string there = "o endereco " + address + ", onde nao ha mais instrucao";
    // A DB word is named by its label; a word of the code (a WORD) by its line.
    if (const Symbol* s = run_.symbol_list.find_symbol_at(address); s != nullptr && !s->name.view().empty()) {
      there = joined({"o endereco ", address, ", onde esta o dado ", s->name.view()});
    } else if (const std::int32_t data_line = w.line(next); data_line > 0) {
      there = joined({"a linha ", std::to_string(data_line), " (endereco ", address, "), que e um dado"});
    } else if (there_is == FlowAt::Data) {
      there = "o endereco " + address + ", que guarda um dado";
    }
    const std::vector<Token> ts = tokens(line);
    const Token* mnemonic = nullptr;
    for (const Token& t : ts) {
      if (t.cls == TC_INSTRUCTION) mnemonic = &t;
    }
    const std::int32_t column = mnemonic != nullptr ? static_cast<std::int32_t>(mnemonic->offset) + 1 : 1;
    const std::string name = mnemonic != nullptr ? source_text(line, *mnemonic) : std::string("a instrucao");
    Finding& f =
        add(line, column, Severity::Warning, "sai-do-codigo",
            joined({after_call ? "quando a sub-rotina volta, " : "", "a execucao passa desta linha para ", there}));
    if (after_call) {
      f.notes.push_back(joined({"a sub-rotina volta para a palavra depois de ", name, ", e ali o programa acabou"}));
    } else if (!we.jumps.empty() || we.halts || we.lost || we.returns) {
      f.notes.push_back(joined({"quando ", name, " nao salta, a execucao segue para a palavra seguinte"}));
    }
    f.notes.push_back("o processador executaria o que houver ali na memoria como instrucoes");
    if (!halt_known) {
      halt = halt_name();
      halt_known = true;
    }
    add_help(f, halt.empty() ? std::string("termine este caminho com um salto")
                             : joined({"termine este caminho com ", halt, " (ou com um salto)"}));
  }
}

// pilha-desbalanceada: a return reached from the start of a subroutine (a call's target)
// with more or fewer words on the stack than at its start, the call's return address not
// on top: at the return. A path whose SP lint cannot follow is left.
void Linter::unbalanced_stack() {
  Flow& w = flow();
  if (!w.ready || w.calls.empty()) return;
  constexpr int kMaxDepth = 8;
  struct State {
    std::uint16_t address;
    int depth;
    std::size_t call;                            // among w.calls
    std::array<std::int32_t, kMaxDepth> pushes;  // the line that pushed each word still on the stack
    std::int32_t popped;                         // the line that first popped below the start
  };
  std::vector<std::vector<bool>> seen(2 * kMaxDepth + 1);
  std::unordered_set<std::int32_t> told;
  std::vector<State> work;
  for (std::size_t c = 0; c < w.calls.size(); ++c) {
    const std::uint16_t entry = w.calls[c].first;
    if ((c > 0 && w.calls[c - 1].first == entry) || !may_return(entry)) continue;
    work.push_back(State{entry, 0, c, {}, 0});
    while (!work.empty()) {
      const State s = work.back();
      work.pop_back();
      const int level = s.depth + kMaxDepth;
      std::vector<bool>& here = seen[static_cast<std::size_t>(level)];
      if (here.empty()) here.assign(kAddresses, false);
      if (here[s.address]) continue;
      here[s.address] = true;
      const WordEffect& we = effect_at(s.address);
      if (we.returns && s.depth != 0 && told.insert(w.line(s.address)).second) {
        const std::int32_t witness = s.depth > 0 ? s.pushes[static_cast<std::size_t>(s.depth - 1)] : s.popped;
        stack_finding(w, s.address, s.depth, witness, w.calls[s.call]);
      }
      State next = s;
      auto step = [&](std::uint16_t address, bool landed) {
        if ((landed ? landing(address, next.address) : (next.address = address, at(address))) == FlowAt::Runs) {
          work.push_back(next);
        }
      };
      if (we.call_return && !we.jumps.empty()) {
        if (may_return(we.jumps.front())) step(*we.call_return, true);
        continue;
      }
      if (!we.sp_change) continue;
      next.depth = s.depth - *we.sp_change;
      if (next.depth < -kMaxDepth || next.depth >= kMaxDepth) continue;
      for (int d = std::max(s.depth, 0); d < next.depth; ++d)
        next.pushes[static_cast<std::size_t>(d)] = w.line(s.address);
      if (next.depth < 0 && s.depth >= 0) next.popped = w.line(s.address);
      if (we.falls) step(static_cast<std::uint16_t>(s.address + 1), true);
      for (std::uint16_t t : we.jumps) step(t, false);
    }
  }
}

void Linter::stack_finding(Flow& w, std::uint16_t address, int depth, std::int32_t witness,
                           std::pair<std::uint16_t, std::uint16_t> call) {
  const std::int32_t line = w.line(address);
  if (line < 1 || static_cast<std::size_t>(line) > upper_.size()) return;
  auto mnemonic_of = [this](std::int32_t at, std::string& name) {
    for (const Token& t : tokens(at)) {
      if (t.cls != TC_INSTRUCTION) continue;
      name = source_text(at, t);
      return static_cast<std::int32_t>(t.offset) + 1;
    }
    return 1;
  };
  std::string ret = "o retorno";
  const std::int32_t column = mnemonic_of(line, ret);
  const std::string words = counted(depth > 0 ? depth : -depth, "palavra", "palavras");
  Finding& f = add(line, column, Severity::Warning, "pilha-desbalanceada",
                   depth > 0 ? joined({ret, " acha na pilha ", words, " a mais: volta para o endereco que ",
                                       depth == 1 ? "ela guarda" : "a ultima guarda", ", e nao para depois da chamada"})
                             : joined({ret, " acha na pilha ", words,
                                       " a menos: o endereco de volta ja saiu dela, e ele volta para outro lugar"}));
  if (witness > 0) {
    const std::string name = instruction_text_of(witness);
    f.notes.push_back(depth > 0 ? joined({"a linha ", std::to_string(witness), " (", name,
                                          ") empilha, e o caminho dela ate aqui nao desempilha"})
                                : joined({"a linha ", std::to_string(witness), " (", name,
                                          ") desempilha mais do que a sub-rotina empilhou"}));
  }
  const std::int32_t entry = w.line(call.first);
  const std::int32_t caller = w.line(call.second);
  if (entry > 0 && caller > 0) {
    f.notes.push_back(joined({"a sub-rotina comeca na linha ", std::to_string(entry), " (chamada na linha ",
                              std::to_string(caller), "), e ", ret, " toma o endereco de volta do topo da pilha"}));
  }
  add_help(f, depth > 0 ? "antes do retorno, desempilhe tudo o que a sub-rotina empilhou"
                        : "desempilhe so o que a sub-rotina empilhou");
}

// valor-como-endereco: a register loaded with the value of a label (a bare name, whose DB
// holds a number) that a later line reads as a memory address, on the straight path
// between them (no label, no jump, no other write of the register): the address, #NAME,
// was meant.
void Linter::value_as_address(const LineView& v) {
  auto forget_all = [this] {
    if (value_loaded_ == 0) return;
    value_loads_.fill(ValueLoad{});
    value_loaded_ = 0;
  };
  // The value of a label whose DB holds a number (not the address of another label).
  const Token* value = nullptr;
  const bool takes_value = v.def != nullptr && v.def->Label != 0 && v.rule != RefRule::Displacement;
  for (const Token& t : v.tokens) {
    if (t.cls == TC_LABEL_DEF) forget_all();
    if (!takes_value || t.cls != TC_NAME || t.text.front() == '#' || value != nullptr) continue;
    const auto label = labels_.find(t.text);
    if (label == labels_.end() || !label->second.given) continue;
    const std::string_view first = label->second.first_operand;
    if (first.size() < 2 || first.front() != '#' || labels_.count(first.substr(1)) != 0) continue;
    value = &t;
  }
  // Most lines neither load a value nor follow a load: their words need not be read.
  if (value == nullptr && value_loaded_ == 0) return;
  EffectReader* e = effects();
  if (e == nullptr) return;
  if (v.has_error) return forget_all();
  if (v.here == nullptr) return;
  if (v.here->code.size() != 4 || !is_hex_text(v.here->code)) return forget_all();
  const WordEffect we = e->word(static_cast<std::uint16_t>(hex_value(v.here->code)),
                                static_cast<std::uint16_t>(hex_value(v.here->address) & 0xFFFF));
  if (!we.known) return forget_all();
  for (std::size_t r = 0; r < value_loads_.size(); ++r) {
    const ValueLoad& load = value_loads_[r];
    if ((value_loaded_ >> r & 1u) == 0 || (we.address_of >> r & 1u) == 0) continue;
    const std::string reg = "R" + std::to_string(r);
    const auto label = labels_.find(load.label);
    const Symbol* s = run_.symbol_list.find_symbol(load.label);
    const std::string name(load.label);
    const std::string value = s == nullptr ? std::string() : hex_text(hex_value(s->value), 4);
    Finding& f = add(load.line, static_cast<std::int32_t>(load.operand) + 1, Severity::Warning, "valor-como-endereco",
                     joined({name, " sem # da o valor guardado em ", name, ", ", value, ", e a linha ",
                             std::to_string(v.line), " le ", reg, " como endereco"}));
    f.notes.push_back(joined({instruction_text_of(v.line), " le a memoria no endereco ", value, ", e nao em ", name,
                              s == nullptr ? std::string() : " (" + std::string(s->address) + ")"}));
    if (label != labels_.end()) {
      f.notes.push_back(joined({"o DB de ", name, " (linha ", std::to_string(label->second.line), ") guarda ",
                                label->second.first_operand, ": um numero, e nao um endereco"}));
    }
    const std::string address = "#" + name;
    std::string fix_label =
        joined({"para ler a palavra em ", name,
                ", carregue o seu endereco: ", instruction_text_of(load.line, {{load.operand, address}})});
    if (load.second_line != 0) {
      fix_label += " e " + instruction_text_of(load.second_line, {{load.second_operand, address}});
    }
    add_fix(f, fix_label, load.operand, load.operand + name.size(), "#" + name);
    if (load.second_line != 0) {
      Fix fix{load.second_line, static_cast<std::int32_t>(load.second_operand) + 1,
              static_cast<std::int32_t>(load.second_operand + name.size()) + 1, "#" + name};
      f.help.back().fixes.push_back(std::move(fix));
    }
    value_loads_[r] = ValueLoad{};
    value_loaded_ = static_cast<std::uint16_t>(value_loaded_ & ~(1u << r));
  }
  for (std::size_t r = 0; r < value_loads_.size(); ++r) {
    if ((we.written >> r & 1u) == 0) continue;
    ValueLoad& load = value_loads_[r];
    if (value == nullptr || (we.constant_load >> r & 1u) == 0) {
      load = ValueLoad{};
      value_loaded_ = static_cast<std::uint16_t>(value_loaded_ & ~(1u << r));
    } else if (load.line != 0 && load.label == value->text && load.second_line == 0) {
      load.second_line = v.line;
      load.second_operand = value->offset;
    } else {
      load = ValueLoad{v.line, value->offset, value->text, 0, 0};
      value_loaded_ = static_cast<std::uint16_t>(value_loaded_ | 1u << r);
    }
  }
  if (!we.falls || !we.jumps.empty() || we.halts || we.lost || we.returns) forget_all();
}

std::vector<Finding> Linter::run(const std::vector<std::string>& ignored) {
  // The erro of a word the image refuses comes first: the avisos leave out a line with an erro.
  words_not_hex();
  clean_ =
      std::none_of(findings_.begin(), findings_.end(), [](const Finding& f) { return f.severity == Severity::Error; });
  read_silences();
  for (const Warning& w : kWarnings) {
    if (w.whole != nullptr && (clean_ || !w.assembled)) (this->*w.whole)();
  }
  line_warnings();
  silences_.file.insert(ignored.begin(), ignored.end());
  std::vector<Finding> kept;
  for (Finding& f : findings_) {
    if (f.severity == Severity::Warning) {
      if (silences_.file.count(f.code) != 0) continue;
      if (auto it = silences_.on_line.find(f.line); it != silences_.on_line.end() && it->second.count(f.code) != 0) {
        continue;
      }
    }
    // Columns count the characters of the line as read; a finding ends with its token
    // unless its check said where.
    if (f.echo) {
      if (f.end_column == 0) f.end_column = token_end(f.line, f.column);
      auto characters = [](std::string_view line, std::int32_t& column) {
        column = static_cast<std::int32_t>(characters_before(line, column - 1)) + 1;
      };
      characters(f.source_line, f.column);
      characters(f.source_line, f.end_column);
      // A fix may stand on another line than its finding (both halves of a load).
      for (Help& h : f.help) {
        for (Fix& fix : h.fixes) {
          const bool known = fix.line >= 1 && static_cast<std::size_t>(fix.line) <= raw_.size();
          const std::string_view line = known ? std::string_view(raw_[static_cast<std::size_t>(fix.line - 1)]) : "";
          characters(line, fix.column);
          characters(line, fix.end_column);
        }
      }
    } else if (f.end_column == 0) {
      f.end_column = f.column;
    }
    kept.push_back(std::move(f));
  }
  // Sorted by their places, which are small to move, rather than the findings themselves.
  std::vector<std::size_t> order(kept.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&kept](std::size_t i, std::size_t j) {
    const Finding& a = kept[i];
    const Finding& b = kept[j];
    if (a.line != b.line) return a.line < b.line;
    if (a.column != b.column) return a.column < b.column;
    return a.severity == Severity::Error && b.severity != Severity::Error;
  });
  std::vector<Finding> sorted;
  sorted.reserve(kept.size());
  for (std::size_t i : order) sorted.push_back(std::move(kept[i]));
  return sorted;
}

}  // namespace

const std::vector<LintWarning>& lint_warnings() {
  static const std::vector<LintWarning> warnings = [] {
    std::vector<LintWarning> list;
    for (const Linter::Warning& w : Linter::kWarnings) list.push_back({w.id, w.summary, w.assembled});
    return list;
  }();
  return warnings;
}

std::string lint_warning_list() {
  std::size_t width = 0;
  for (const Linter::Warning& w : Linter::kWarnings) width = std::max(width, w.id.size());
  std::string out = "Avisos:\n";
  for (const Linter::Warning& w : Linter::kWarnings) {
    out += joined({"  ", w.id, std::string(width + 2 - w.id.size(), ' '), w.summary, "\n"});
  }
  return out;
}

std::vector<Finding> lint_program(const std::string& description_name, const std::string& description,
                                  const std::string& source_name, const std::string& source,
                                  const std::vector<std::string>& ignored) {
  return Linter(description_name, description, source_name, source).run(ignored);
}

Finding file_finding(const std::string& file, bool opened) {
  Finding f;
  f.file = file;
  f.line = 1;
  f.column = 1;
  f.end_column = 1;
  f.code = opened ? "leitura" : "abertura";
  f.message = opened ? "nao foi possivel ler o arquivo" : "nao foi possivel abrir o arquivo";
  return f;
}

std::optional<std::string> lint_input(Run& run, const std::string& name, std::vector<Finding>& failures) {
  FileBytes file = run.read(name);
  if (file.read()) return std::move(file.bytes);
  failures.push_back(file_finding(name, file.status == ReadStatus::NotRead));
  return std::nullopt;
}

int run_lint(Run& run, const Args& args) {
  if (args.inputs.size() != 2) return run.usage("sao precisos a descricao e o fonte");
  std::vector<std::string> ignored;
  for (const std::string& list : args.values("--ignora")) {
    for (std::size_t from = 0; from <= list.size();) {
      std::size_t comma = std::min(list.find(',', from), list.size());
      std::string id = list.substr(from, comma - from);
      if (!is_warning_id(id)) {
        std::string known;
        for (const Linter::Warning& w : Linter::kWarnings) known += joined({known.empty() ? "" : ", ", w.id});
        return run.usage("--ignora: aviso desconhecido: " + (id.empty() ? std::string("(vazio)") : id) + " (" + known +
                         ")");
      }
      ignored.push_back(std::move(id));
      from = comma + 1;
    }
  }
  LintFormat format;
  format.json = args.has("--json");
  format.brief = args.has("--breve");
  format.one_line = args.has("--uma-linha");
  const std::string colour = args.value("--cor").value_or("auto");
  format.colour =
      !format.json &&
      (colour == "sempre" || (colour == "auto" && run.environment().out_is_terminal && !run.environment().no_color));
  std::vector<Finding> findings;
  std::optional<std::string> description = lint_input(run, args.inputs[0], findings);
  std::optional<std::string> source = description ? lint_input(run, args.inputs[1], findings) : std::nullopt;
  if (description && source) {
    if (run.swapped(args.inputs[0], *description, args.inputs[1], *source)) return 2;
    findings = lint_program(args.inputs[0], *description, args.inputs[1], *source, ignored);
  }
  run.out << format_lint(findings, format);
  return has_error(findings) ? 1 : 0;
}

}  // namespace z7::tool
