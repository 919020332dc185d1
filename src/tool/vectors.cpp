// Writes the test vectors of a description: for each instruction a source line per
// register field at R0 and R15, per constant at its lowest value, -1, 0, 1 and its
// highest, and for the six relative jumps labels at the extreme displacements; each code
// word found with pass 3's and pass 5's own rules. Reads the description text; writes
// the sources vetores-N.asm, the table vetores.txt and the error cases vetores-erros.txt.
#include "tool/vectors.hpp"
#include "tool/findings.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/description_scan.hpp"
#include "output/writers.hpp"
#include "passes/code_template.hpp"
#include "passes/encoding.hpp"

namespace z7::tool {

namespace {

using Kind = SlotContent::Kind;

// The operands of one line: registers, then constants; for a label line constant 0 is a
// label at `displacement` from the line.
struct Operands {
  std::vector<int> registers;
  std::vector<std::int32_t> constants;
  // When this is set, constants[0] still holds a base value but is not written: the source line
  // shows the label and the encoding uses the displacement token.
  std::optional<std::int32_t> displacement;
};

struct Vector {
  // It indexes the same `testable` list that Builder and make_vectors use, so that list must not
  // be reordered once lines are built.
  std::size_t instruction = 0;  // index among the testable instructions
  Operands operands;
  std::string what;  // for a label line, completed once the line has its address
};

struct ErrorCase {
  std::string line;
  Report report;
  std::string what;
};

// An instruction that can be tested: its template and where the description defines it.
struct Testable {
  // Entries are copied between lists, but t.def keeps pointing to the one definition in the
  // scanned list, which is what lets two templates be compared by their definition.
  CodeTemplate t;
  std::int32_t line = 0;
};

std::string register_token(int r) { return "R" + std::to_string(r); }
std::string constant_token_decimal(std::int32_t v) { return "#" + std::to_string(v); }

// The constant pass 3 puts in place of a label at displacement d.
std::string displacement_token(std::int32_t d) {
  std::string token = "#";
  append_displacement_digits(d, token);
  return token + "H";
}

// Pass 5's filling of the slots with the line's operands, and the code text the camps
// spell; or the report that stops it.
struct Encoding {
  std::string code;
  std::optional<Report> error;
};

// Fills the registers first and then the constants in order, stopping at the first constant that
// is refused. The reporter writes to a scratch output, so a refusal reaches only the caller, as
// `error` with an empty `code`; build relies on this to collect the expected errors and add_jumps
// to probe displacements.
Encoding encode(const CodeTemplate& t, const std::vector<std::string>& registers,
                const std::vector<std::string>& constants) {
  TextOut scratch;
  Reporter rep(scratch);
  const InstrDef& def = *t.def;
  // The slots are a fresh copy of the definition's four texts, so filling them leaves the
  // definition unchanged for the next line.
  CodeSlots slots{def.Cod1, def.Cod2, def.Cod3, def.Cod4};
  for (const std::string& r : registers) fill_register_slot(r, slots);
  for (const std::string& c : constants) {
    fill_constant_slots(c, slots, rep, 1);
    // Checked after each constant, so the last report is the one that stopped this line.
    if (rep.failed()) return Encoding{std::string(), rep.reports().empty() ? Report() : rep.reports().back()};
  }
  Encoding e;
  // The slots are read in the order that output_slot gives, which may differ from the order in
  // which they were filled.
  append_code_text(t.output_slot, slots, e.code);
  return e;
}

// The tokens of a line's operands, a label line's constant 0 as pass 3 leaves it.
void operand_tokens(const Operands& o, std::vector<std::string>& registers, std::vector<std::string>& constants) {
  // Callers reuse the same two vectors from line to line, so old tokens must go first.
  registers.clear();
  constants.clear();
  for (int r : o.registers) registers.push_back(register_token(r));
  for (std::size_t j = 0; j < o.constants.size(); ++j) {
    constants.push_back(j == 0 && o.displacement ? displacement_token(*o.displacement)
                                                 : constant_token_decimal(o.constants[j]));
  }
}

// The first operand follows a space and the later ones a comma, registers before constants, as in
// "XYZ R1,R2,#5". Only constant 0 of a line with a displacement is replaced by `label`; other
// lines may pass an empty one.
std::string line_text(const InstrDef& def, const Operands& o, const std::string& label) {
  std::string text = def.Nome;
  char separator = ' ';
  for (int r : o.registers) {
    text += separator + register_token(r);
    separator = ',';
  }
  for (std::size_t j = 0; j < o.constants.size(); ++j) {
    text += separator;
    text += j == 0 && o.displacement ? label : constant_token_decimal(o.constants[j]);
    separator = ',';
  }
  return text;
}

// The range a constant may take: that of the narrowest field it fills.
struct Range {
  std::int32_t lowest;
  std::int32_t highest;
  int bits;
};

// One constant can fill several fields and must fit them all, hence the minimum. Each field digit
// is four bits, and both signed and unsigned readings are allowed: one digit gives -8 to 15, two
// digits give -128 to 255. The list of widths must not be empty.
Range constant_range(const CodeTemplate& t, std::size_t j) {
  const std::vector<int>& widths = t.constant_fields[j];
  const int digits = *std::min_element(widths.begin(), widths.end());
  const int bits = 4 * digits;
  return Range{-(std::int32_t{1} << (bits - 1)), static_cast<std::int32_t>((std::int64_t{1} << bits) - 1), bits};
}

// Why an instruction of the list cannot be tested, or "" when it can.
std::string unreachable_reason(const InstrList& instr_list, const InstrDef& def,
                               const std::vector<ScannedInstruction>& lines) {
  // The tests below only explain a failure already established here. The empty name is handled
  // before front() is called, and a repeated mnemonic is what remains when no other cause applies.
  if (is_reachable(instr_list, def)) return "";
  if (def.Nome.empty()) return "a linha nao tem mnemonico";
  if (def.Nome.front() == ';') return "o mnemonico comeca com \";\": no fonte e sempre um comentario";
  if (std::any_of(def.Nome.begin(), def.Nome.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return "o mnemonico tem letras minusculas: o fonte passa a maiusculas e o montador nunca o encontra";
  }
  // Counts the position of the definition that the lookup finds, because the scanned lines are
  // listed in the same order as the instructions. If the position has no scanned line, the message
  // leaves the line out.
  std::size_t first = 0;
  for (const InstrDef& other : instr_list) {
    if (&other == instr_list.find_instr(def.Nome)) break;
    ++first;
  }
  std::string where = first < lines.size() ? " da linha " + std::to_string(lines[first].line) : "";
  return "repete o mnemonico" + where + ": o montador usa so a primeira definicao";
}

// The checks build on each other: operand counts first, then that every camp names a slot, and
// only then the contents of the digits. An instruction that passes has four output digits, each an
// operand field or a literal hexadecimal digit.
std::string undecodable_reason(const CodeTemplate& t) {
  const InstrDef& def = *t.def;
  if (def.Reg < 0 || def.Reg > kMaxOperands || def.Const < 0 || def.Const > kMaxOperands) {
    return "Reg ou Const fora de 0 a " + std::to_string(kMaxOperands);
  }
  const std::array<const std::string*, 4> camps{&def.camp1, &def.camp2, &def.camp3, &def.camp4};
  for (int i = 0; i < 4; ++i) {
    // A negative index means no slot. It must be ruled out for all four camps before the next loop
    // dereferences output_digit.
    if (t.output_slot[static_cast<std::size_t>(i)] < 0) {
      return "camp" + std::to_string(i + 1) + " \"" + *camps[static_cast<std::size_t>(i)] +
             "\" nao nomeia nenhum slot: a montagem da o erro 119";
    }
  }
  for (int i = 0; i < 4; ++i) {
    const SlotContent& s = *output_digit(t, i);
    if (s.kind == Kind::Marker) {
      return "Reg e Const deixam o marcador " + s.text + " sem preencher: a palavra nao teria quatro digitos";
    }
    if (s.kind == Kind::Literal && (s.text.size() != 1 || hex_digit_value(s.text[0]) < 0)) {
      return "o slot de texto \"" + s.text + "\" nao e um digito hexadecimal: a palavra nao teria quatro digitos";
    }
  }
  return "";
}

// The instruction's lines: the registers at R0 and R15, the constants at their edges;
// the out-of-range constants go to `errors`.
class Builder {
 public:
  // Both arguments are kept as references, so they must outlive the builder, and `testable` must
  // be complete before the first build.
  Builder(const InstrList& instr_list, const std::vector<Testable>& testable)
      : instr_list_(instr_list), testable_(testable) {}

  // False, with the reason, when a token of a line would not read as meant.
  bool build(std::size_t index, std::vector<Vector>& vectors, std::vector<ErrorCase>& errors, std::string& problem,
             std::vector<std::string>& notes) const {
    const CodeTemplate& t = testable_[index].t;
    const Operands base = base_operands(t);
    const std::size_t first = vectors.size();
    register_lines(t, base, index, vectors, notes);
    constant_lines(t, base, index, vectors, errors, notes);
    if (is_relative_jump(t.def->Nome)) add_jumps(t, base, index, vectors, notes);
    if (vectors.size() == first) vectors.push_back(Vector{index, base, "palavra fixa: nenhum operando tem campo"});

    std::vector<std::string> registers;
    std::vector<std::string> constants;
    for (std::size_t v = first; v < vectors.size(); ++v) {
      operand_tokens(vectors[v].operands, registers, constants);
      for (const std::string& r : registers) {
        if (!reads_as(r, TC_REGISTER)) return refuse(problem, r, vectors, first);
      }
      for (std::size_t j = 0; j < constants.size(); ++j) {
        if (!reads_as(constants[j], TC_CONSTANT)) return refuse(problem, constants[j], vectors, first);
      }
    }
    return true;
  }

  // The scratch reporter keeps any complaint of the classifier out of the results; only the class
  // returned matters.
  bool reads_as(const std::string& token, TokenClass cls) const {
    TextOut scratch;
    Reporter rep(scratch);
    return classify_token(token, instr_list_, rep, 0) == cls;
  }

 private:
  // Removes this instruction's lines but leaves the lines of earlier ones. Its entries in `errors`
  // are not touched here: the caller must cut them back.
  static bool refuse(std::string& problem, const std::string& token, std::vector<Vector>& vectors, std::size_t first) {
    problem = "o operando " + token + " nao e lido como operando no fonte: o mnemonico de outra instrucao o esconde";
    vectors.resize(first);
    return false;
  }

  // The operands every line starts from: distinct registers and small constants where the
  // template has a field for them, R0 and 0 where it has none.
  static Operands base_operands(const CodeTemplate& t) {
    const InstrDef& def = *t.def;
    Operands base;
    for (std::int32_t k = 0; k < def.Reg; ++k) {
      base.registers.push_back(k < t.registers_landed ? 1 + static_cast<int>(k % 14) : 0);
    }
    for (std::int32_t j = 0; j < def.Const; ++j) {
      base.constants.push_back(static_cast<std::size_t>(j) < t.constant_fields.size() ? 1 + (j % 7) : 0);
    }
    return base;
  }

  // Each register field at R0 and R15.
  static void register_lines(const CodeTemplate& t, const Operands& base, std::size_t index,
                             std::vector<Vector>& vectors, std::vector<std::string>& notes) {
    const InstrDef& def = *t.def;
    for (std::int32_t k = 0; k < t.registers_landed; ++k) {
      const std::string field = "registrador " + std::to_string(k + 1) + " (" +
                                positions_text(positions_of(t, Kind::Register, static_cast<int>(k))) + ") = ";
      for (int r : {0, 15}) {
        Operands o = base;
        o.registers[static_cast<std::size_t>(k)] = r;
        vectors.push_back(Vector{index, std::move(o), field + register_token(r) + (r == 0 ? " (menor)" : " (maior)")});
      }
    }
    if (t.registers_landed < def.Reg) {
      notes.push_back("os registradores de " + std::to_string(t.registers_landed + 1) + " a " +
                      std::to_string(def.Reg) + " nao tem campo no modelo: nao mudam a palavra e nao sao testados");
    }
  }

  // Each constant at its lowest value, -1, 0, 1 and its highest; the values just beyond
  // go to `errors` with the report each gives.
  static void constant_lines(const CodeTemplate& t, const Operands& base, std::size_t index,
                             std::vector<Vector>& vectors, std::vector<ErrorCase>& errors,
                             std::vector<std::string>& notes) {
    const InstrDef& def = *t.def;
    for (std::size_t j = 0; j < t.constant_fields.size(); ++j) {
      const Range range = constant_range(t, j);
      const std::string field = "constante " + std::to_string(j + 1) + " (" +
                                positions_text(positions_of(t, Kind::Constant, static_cast<int>(j))) + ", de " +
                                std::to_string(range.lowest) + " a " + std::to_string(range.highest) + ") = ";
      for (std::int32_t v : {range.lowest, -1, 0, 1, range.highest}) {
        Operands o = base;
        o.constants[j] = v;
        vectors.push_back(Vector{index, std::move(o),
                                 field + std::to_string(v) +
                                     (v == range.lowest    ? " (menor)"
                                      : v == range.highest ? " (maior)"
                                                           : "")});
      }
      for (std::int64_t v : {std::int64_t{range.highest} + 1, std::int64_t{range.lowest} - 1}) {
        Operands o = base;
        o.constants[j] = static_cast<std::int32_t>(v);
        std::vector<std::string> registers;
        std::vector<std::string> constants;
        operand_tokens(o, registers, constants);
        Encoding e = encode(t, registers, constants);
        if (!e.error) continue;  // cannot happen: the field refuses it
        errors.push_back(
            ErrorCase{line_text(def, o, ""), *e.error,
                      field + std::to_string(v) + (v > range.highest ? ", acima do maior" : ", abaixo do menor")});
      }
    }
    if (t.constant_fields.size() < static_cast<std::size_t>(def.Const)) {
      notes.push_back("as constantes de " + std::to_string(t.constant_fields.size() + 1) + " a " +
                      std::to_string(def.Const) + " nao tem campo no modelo: nao mudam a palavra e nao sao testadas");
    }
  }

  // Label lines at the extreme displacements that the jump's field takes from pass 3.
  void add_jumps(const CodeTemplate& t, const Operands& base, std::size_t index, std::vector<Vector>& vectors,
                 std::vector<std::string>& notes) const {
    const InstrDef& def = *t.def;
    // A label line replaces constant 0, so the instruction must take a constant and that constant
    // must land in a field.
    if (def.Const < 1 || t.constant_fields.empty()) {
      notes.push_back("salto sem campo de constante: os deslocamentos com rotulo nao sao testados");
      return;
    }
    if (def.Label == 0) {
      notes.push_back(
          "Label e 0: um rotulo no lugar da constante da o erro 101, e os deslocamentos com rotulo nao sao testados");
      return;
    }
    // Finds by trial which displacements the field accepts, each encoded as the token that pass 3
    // would leave. 15 and 255 are candidates because they are the highest values of fields of one
    // and two digits, where the jump's own maximum may not fit. The set is ordered, so its two
    // ends are the extremes.
    std::set<std::int32_t> valid;
    for (std::int32_t d : {kMinJumpDisplacement, -1, 0, 1, kMaxJumpDisplacement, 15, 255}) {
      Operands o = base;
      o.displacement = d;
      std::vector<std::string> registers;
      std::vector<std::string> constants;
      operand_tokens(o, registers, constants);
      if (!encode(t, registers, constants).error) valid.insert(d);
    }
    if (valid.empty()) return;
    const std::int32_t lowest = *valid.begin();
    const std::int32_t highest = *valid.rbegin();
    // Says in the output that part of the jump's range cannot be reached through a label, so that
    // the missing lines are not taken for an oversight.
    if (lowest > kMinJumpDisplacement || highest < kMaxJumpDisplacement) {
      notes.push_back("o campo da constante so recebe de um rotulo os deslocamentos de " + std::to_string(lowest) +
                      " a " + std::to_string(highest) +
                      ": o montador escreve o deslocamento em tres digitos, e os outros dao erro de faixa");
    }
    // The set merges extremes that coincide with -1, 0 or 1, so no displacement is tested twice.
    // If only 0, 1 and 15 are valid, -1 is dropped and the lines are 0 (lowest), 1 and 15
    // (highest).
    std::set<std::int32_t> chosen;
    for (std::int32_t d : {lowest, -1, 0, 1, highest}) {
      if (valid.count(d) != 0) chosen.insert(d);
    }
    for (std::int32_t d : chosen) {
      Operands o = base;
      o.displacement = d;
      // Only the suffix is stored here. The label and target depend on the line's address, known
      // once the lines are divided into files.
      vectors.push_back(Vector{index, o, std::string(d == lowest ? " (menor)" : d == highest ? " (maior)" : "")});
    }
  }

  const InstrList& instr_list_;
  const std::vector<Testable>& testable_;
};

// The first template, in file order, that gives the word, as the disassembler finds it.
const CodeTemplate* first_giver(const std::vector<Testable>& decodable, std::uint16_t word) {
  for (const Testable& d : decodable) {
    if (gives_word(d.t, word)) return &d.t;
  }
  return nullptr;
}

// Pass 1 counts a line as more than one word, or none, when its instruction's size is
// not 1 or it carries a constant after a constant (as it counts the operands of DB).
bool moves_counter(const InstrDef& def) { return def.Palvras != 1 || def.Const >= 2; }

constexpr std::size_t kCommentColumn = 36;

// The label takes ten columns: "ALVO0005:" is padded by one space, while "ALVOX0005:" already
// fills them and gets a space of its own, so label and instruction never touch.
std::string source_line(const std::string& label, const std::string& text, const std::string& comment) {
  std::string line = label.empty() ? std::string(10, ' ') : label + ":";
  if (line.size() < 10) line.resize(10, ' ');
  if (line.back() != ' ') line += ' ';
  line += text;
  if (comment.empty()) return line + "\n";
  // The comment starts at column 36, or one space after the text when the text is longer.
  line.resize(std::max(line.size() + 1, kCommentColumn), ' ');
  return line + "; " + comment + "\n";
}

// Every instruction the disassembler can show, and among them those tested here; what is
// not tested, and why, goes to `skipped` at its line of the description.
struct Candidates {
  std::vector<Testable> decodable;
  std::vector<Testable> testable;
};

Candidates choose_instructions(const DescriptionScan& scan, std::vector<Finding>& skipped) {
  Candidates c;
  const InstrList& instr_list = scan.instr_list;
  std::size_t i = 0;
  for (const InstrDef& def : instr_list) {
    const std::int32_t line = i < scan.instructions.size() ? scan.instructions[i].line : 0;
    ++i;
    auto skip = [&](const std::string& why) {
      skipped.push_back(line_finding(line, Severity::Warning, (def.Nome.empty() ? "?" : def.Nome) + ": " + why));
    };
    std::string why = unreachable_reason(instr_list, def, scan.instructions);
    if (!why.empty()) {
      skip("nao testada: " + why);
      continue;
    }
    Testable entry{model_template(def), line};
    why = undecodable_reason(entry.t);
    if (!why.empty()) {
      skip("nao testada: " + why);
      continue;
    }
    c.decodable.push_back(entry);
    if (def.Palvras != 1) {
      skip("ocupa " + std::to_string(def.Palvras) +
           " palavras (Palvras), mas a imagem recebe uma so palavra por linha de codigo: so essa e testada");
    }
    c.testable.push_back(entry);
  }
  return c;
}

// The lines of every testable instruction, in the order of the description, and where
// each instruction's lines begin (with the end after the last); an instruction whose
// lines would not read as meant is left out, and said so in `skipped` with the notes of
// the others.
struct Lines {
  std::vector<Vector> vectors;
  std::vector<ErrorCase> errors;
  std::vector<std::size_t> group_start;
};

Lines build_lines(const Builder& builder, const std::vector<Testable>& testable, std::vector<Finding>& skipped) {
  Lines lines;
  for (std::size_t k = 0; k < testable.size(); ++k) {
    std::string problem;
    std::vector<std::string> notes;
    const std::size_t errors_before = lines.errors.size();
    lines.group_start.push_back(lines.vectors.size());
    if (!builder.build(k, lines.vectors, lines.errors, problem, notes)) {
      lines.errors.resize(errors_before);
      skipped.push_back(
          line_finding(testable[k].line, Severity::Warning, testable[k].t.def->Nome + ": nao testada: " + problem));
      continue;
    }
    for (const std::string& note : notes) {
      skipped.push_back(line_finding(testable[k].line, Severity::Warning, testable[k].t.def->Nome + ": " + note));
    }
  }
  lines.group_start.push_back(lines.vectors.size());
  return lines;
}

// The [begin, end) of the vectors of each source: whole instructions to a file while they
// fit in the image; an instruction of more lines than the image holds goes on over
// several files.
std::vector<std::pair<std::size_t, std::size_t>> split_into_sources(const std::vector<std::size_t>& group_start) {
  std::vector<std::pair<std::size_t, std::size_t>> files;
  for (std::size_t g = 0; g + 1 < group_start.size(); ++g) {
    std::size_t begin = group_start[g];
    const std::size_t end = group_start[g + 1];
    auto used = [&] { return files.back().second - files.back().first; };
    if (begin < end && (files.empty() || used() + (end - begin) > kImageWords)) files.emplace_back(begin, begin);
    while (begin < end) {
      if (used() == kImageWords) files.emplace_back(begin, begin);
      const std::size_t take = std::min(kImageWords - used(), end - begin);
      files.back().second += take;
      begin += take;
    }
  }
  return files;
}

// What a source is written from: the lines, the instructions they test, and every
// instruction the disassembler can show (to tell a word that it shows as another one).
struct SourcePlan {
  const Lines& lines;
  const Candidates& candidates;
  const Builder& builder;
  const std::string& description_name;
};

// The labels of a source, by address: "ALVO" and the address, with more X after ALVO
// while a mnemonic or another reading would take the name.
std::string label_name(const Builder& builder, std::uint16_t address) {
  std::string prefix = "ALVO";
  while (!builder.reads_as(prefix + hex_text(address, 4), TC_NAME) ||
         !builder.reads_as(prefix + hex_text(address, 4) + ":", TC_LABEL_DEF)) {
    prefix += "X";
  }
  return prefix + hex_text(address, 4);
}

// The source vetores-N.asm of the vectors [begin, end), its rows appended to `table`.
// The labels of its jumps stand on the code line at the target, or on a DB word placed
// there beyond the code.
VectorFile write_source(const SourcePlan& plan, std::size_t number, std::pair<std::size_t, std::size_t> range,
                        std::string& table) {
  const std::string name = "vetores-" + std::to_string(number) + ".asm";
  const auto [begin, end] = range;
  const std::size_t n = end - begin;
  const std::vector<Vector>& vectors = plan.lines.vectors;

  std::map<std::uint16_t, std::string> labels;
  std::vector<std::uint16_t> targets(n);
  for (std::size_t k = 0; k < n; ++k) {
    const Vector& v = vectors[begin + k];
    if (!v.operands.displacement) continue;
    targets[k] = jump_target(static_cast<std::int64_t>(k), *v.operands.displacement);
    auto [it, added] = labels.try_emplace(targets[k]);
    if (added) it->second = label_name(plan.builder, targets[k]);
  }

  std::string text = joined({"; ", name, ": vetores de teste de ", plan.description_name,
                             ", gravados por t7tool vectors.\n"
                             "; Cada linha de codigo da uma palavra da imagem: o comentario diz o endereco e a\n"
                             "; palavra esperada, e vetores.txt diz o que a linha testa. Um .ORG no codigo volta o\n"
                             "; endereco a posicao da imagem depois de uma linha que o montador conta como mais de\n"
                             "; uma palavra (Palvras, ou constante depois de constante).\n"
                             "          .CODE\n"});
  std::vector<std::string> registers;
  std::vector<std::string> constants;
  for (std::size_t k = 0; k < n; ++k) {
    const Vector& v = vectors[begin + k];
    const CodeTemplate& t = plan.candidates.testable[v.instruction].t;
    const std::string address = hex_text(static_cast<std::int64_t>(k), 4);
    std::string what = v.what;
    std::string target_label;
    if (v.operands.displacement) {
      target_label = labels[targets[k]];
      what = joined({"rotulo ", target_label, ": deslocamento ", std::to_string(*v.operands.displacement), what,
                     ", destino ", hex_text(targets[k], 4)});
    }
    operand_tokens(v.operands, registers, constants);
    const std::string word = encode(t, registers, constants).code;
    const CodeTemplate* giver = first_giver(plan.candidates.decodable, static_cast<std::uint16_t>(hex_value(word)));
    if (giver != nullptr && giver->def != t.def) {
      what += joined({"; a mesma palavra sai de ", giver->def->Nome, ": o desmontador mostra ", giver->def->Nome});
    }
    const std::string instruction = line_text(*t.def, v.operands, target_label);
    auto own = labels.find(static_cast<std::uint16_t>(k));
    text += source_line(own == labels.end() ? "" : own->second, instruction, joined({address, "  ", word}));
    if (moves_counter(*t.def)) {
      text += joined({"          .ORG #", hex_text(static_cast<std::int64_t>(k) + 1, 4), "H\n"});
    }
    table += joined({name, "\t", address, "\t", word, "\t", instruction, "\t", what, "\n"});
  }
  text += "          .ENDCODE\n";
  for (const auto& [address, label] : labels) {
    if (address < n) continue;
    text += "          .ORG #" + hex_text(address, 4) + "H\n";
    text += source_line(label, "DB #0", "");
  }
  return VectorFile{name, std::move(text)};
}

// vetores-erros.txt: each line whose constant is out of its field, with its error.
std::string error_table(const std::vector<ErrorCase>& errors) {
  std::string table = "linha\terro\to que testa\n";
  for (const ErrorCase& e : errors) {
    table += e.line + "\t" + std::to_string(e.report.code) + " " + e.report.text + "\t" + e.what + "\n";
  }
  return table;
}

}  // namespace

VectorSet make_vectors(const std::string& description, const std::string& description_name) {
  VectorSet out;
  DescriptionScan scan = scan_description(description);
  const Candidates candidates = choose_instructions(scan, out.skipped);
  Builder builder(scan.instr_list, candidates.testable);
  const Lines lines = build_lines(builder, candidates.testable, out.skipped);
  std::stable_sort(out.skipped.begin(), out.skipped.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  if (lines.vectors.empty()) return out;

  std::string table = "arquivo\tendereco\tpalavra\tinstrucao\to que testa\n";
  const SourcePlan plan{lines, candidates, builder, description_name};
  const std::vector<std::pair<std::size_t, std::size_t>> sources = split_into_sources(lines.group_start);
  for (std::size_t f = 0; f < sources.size(); ++f) {
    out.files.push_back(write_source(plan, f + 1, sources[f], table));
    out.vector_count += sources[f].second - sources[f].first;
  }
  out.source_count = out.files.size();

  if (!out.skipped.empty()) {
    table += "\nnao testado:\n";
    for (const Finding& s : out.skipped) table += "linha " + std::to_string(s.line) + "\t" + s.message + "\n";
  }
  out.files.push_back(VectorFile{"vetores.txt", std::move(table)});
  out.files.push_back(VectorFile{"vetores-erros.txt", error_table(lines.errors)});
  out.error_count = lines.errors.size();
  return out;
}

int run_vectors(Run& run, const Args& args) {
  if (args.inputs.size() != 1) return run.usage("e preciso um arquivo de descricao");
  const std::string& input = args.inputs[0];
  std::optional<std::string> description = run.input(input);
  if (!description) return 1;
  VectorSet set = make_vectors(*description, base_name(input));
  run.findings(run.out, input, set.skipped);
  if (set.files.empty()) {
    run.err << input << ": erro: nenhuma instrucao pode ser testada\n";
    return 1;
  }
  std::string prefix;
  if (const std::optional<std::string> folder = args.value("-o")) {
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    prefix = *folder + "/";
  }
  for (const VectorFile& file : set.files) {
    const std::string path = prefix + file.name;
    if (run.output_is_input(path, input) || run.put_text(path, file.text) != 0) return 1;
  }
  run.out << "vetores: " << std::to_string(set.vector_count) << " linhas em "
          << counted(static_cast<std::int64_t>(set.source_count), "fonte", "fontes") << ", "
          << std::to_string(set.error_count) << " linhas fora da faixa em vetores-erros.txt\n";
  return 0;
}

}  // namespace z7::tool
