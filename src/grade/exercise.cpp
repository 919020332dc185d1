// The exercise file's parser: one keyword a line, each a row of kKeywords (its name, where
// it may stand, whether it takes a value, what to write, and the function that reads it).
// Reads the exercise's text; writes the Exercise and the problems, each with its line and
// an example of what to write. Never throws but std::bad_alloc.
#include "grade/exercise.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>

#include "core/numbers.hpp"
#include "sim/preset.hpp"
#include "tool/near_names.hpp"

namespace z7::grade {

// An empty label is what marks a target given by address. The text names the target in the message
// about a place given twice.
std::string Target::text() const { return label.empty() ? hex_text(address, 4) + "H" : label; }

std::string Rule::text() const {
  switch (kind) {
    case RuleKind::Uses: return "usa " + mnemonic;
    case RuleKind::Avoids: return "nao-usa " + mnemonic;
    case RuleKind::FitsImage: return "cabe-na-imagem";
    case RuleKind::MostWords: return "no-maximo " + std::to_string(words) + " palavras";
  }
  return "";
}

// The sum is kept in 64 bits and worked out on each call, so it follows the list of tests without
// a stored total to keep up to date.
std::int64_t Exercise::max_points() const {
  std::int64_t sum = 0;
  for (const Test& t : tests) sum += t.points;
  return sum;
}

namespace {

// The most that one "pontos" line may give; the sum over the tests is not limited by it.
constexpr std::int64_t kMaxPoints = 1000000;
constexpr char kValueHelp[] = "um decimal de -32768 a 65535 ou um hexadecimal com H no fim (0FFFFH)";

// Where a keyword may stand: Exercise means before the first "teste", Test means after it, and
// Both means either side. read_line checks this before it calls the keyword's reader.
enum class Scope : std::uint8_t { Exercise, Test, Both };

// Declared ahead because the types refer to each other: Keyword holds a function that takes a
// Parser, and Parser holds a pointer to a Keyword.
class Parser;
using Reader = void (*)(Parser&, std::string_view);

struct Keyword {
  std::string_view name;
  Scope scope;
  bool takes_value;
  std::string_view example;  // what to write, as a line of the file
  // Called once the scope and the presence of a value have been checked, so a reader can count on
  // a non-empty value when takes_value is set, and on an open test when the scope is Test.
  Reader read;
};

std::string_view trimmed(std::string_view text) {
  // The "\r" counts as blank because lines are split at "\n" alone; without it, the values of a
  // file with CRLF line ends would keep a stray byte at the end.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters alone and does not depend on the locale, so the bytes of UTF-8 text pass
// through untouched.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A text quoted in a problem: its bytes as they are, but control bytes, cut to 40.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7F ? '?' : text[i];
  }
  return out + (text.size() > 40 ? "...\"" : "\"");
}

// Reads a whole text as a count from 0 to `most`, or gives nothing. The callers word the problem
// themselves, since each knows what the number was meant to be.
std::optional<std::int64_t> count_value(std::string_view text, std::int64_t most) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // The end pointer rules out trailing text such as "12a", and ec rules out both text that is no
  // number and a number too large for 64 bits.
  if (ec != std::errc() || p != end || text.empty() || v < 0 || v > most) return std::nullopt;
  return v;
}

// The state carried from line to line. The readers add to result and report through problem(),
// which stamps the current line, so line and keyword must be set before a reader runs. A problem
// does not stop the parse: reading goes on, and one run can list several.
class Parser {
 public:
  ExerciseParse result;
  std::int32_t line = 0;
  const Keyword* keyword = nullptr;
  std::int32_t last_content = 0;  // the last line that held a keyword

  void problem(std::string text) { result.problems.push_back(ExerciseProblem{line, std::move(text)}); }
  // "write it as EXAMPLE": the example of the keyword being read.
  std::string write_as() const { return "escreva por exemplo \"" + std::string(keyword->example) + "\""; }

  // The test being filled is the last one added. Readers of Test scope use the pointer without a
  // check, relying on read_line to refuse them before the first "teste". It must not be kept
  // across a new test, since the vector may move its elements.
  Test* test() { return result.exercise.tests.empty() ? nullptr : &result.exercise.tests.back(); }
  bool in_test() const { return !result.exercise.tests.empty(); }

  // A word of the file, or nothing after a problem.
  std::optional<std::uint16_t> word(std::string_view text) {
    text = trimmed(text);
    if (std::optional<std::uint16_t> w = sim::parse_word(text)) return w;
    // A "#" is recognised as a mistake just when the rest is a good value, so "#5" is answered
    // with the corrected "5" while "#x" gets the general help.
    if (!text.empty() && text[0] == '#' && sim::parse_word(text.substr(1))) {
      problem(quoted(text) + ": escreva o valor sem o #, " + std::string(text.substr(1)));
    } else if (text.empty()) {
      problem("falta um valor: " + write_as());
    } else {
      problem(quoted(text) + " nao e uma palavra: escreva " + kValueHelp);
    }
    return std::nullopt;
  }

  // "V, V, ...": one word at least.
  std::optional<std::vector<std::uint16_t>> words(std::string_view text) {
    std::vector<std::uint16_t> out;
    for (;;) {
      // With no comma left, substr takes the rest of the text. For "5, 7" the first round reads
      // "5" and leaves " 7", whose blank word() trims. A comma at the end leaves an empty text,
      // which word() reports as a missing value.
      const std::size_t comma = text.find(',');
      std::optional<std::uint16_t> w = word(text.substr(0, comma));
      if (!w) return std::nullopt;
      out.push_back(*w);
      if (comma == std::string_view::npos) return out;
      text.remove_prefix(comma + 1);
    }
  }

  // "LEFT = RIGHT", the two sides trimmed; nothing after a problem.
  std::optional<std::pair<std::string_view, std::string_view>> assignment(std::string_view value) {
    // Splits at the first "=". The right side may come back empty, since the functions that read
    // it report a missing value on their own.
    const std::size_t eq = value.find('=');
    if (eq == std::string_view::npos) {
      problem("falta o \"=\": " + write_as());
      return std::nullopt;
    }
    const std::string_view left = trimmed(value.substr(0, eq));
    if (left.empty()) {
      problem("falta o que vem antes do \"=\": " + write_as());
      return std::nullopt;
    }
    return std::make_pair(left, trimmed(value.substr(eq + 1)));
  }

  std::optional<Target> target(std::string_view text) {
    Target t;
    // A text that has the look of an address must also parse as one. If it does not, it is a
    // problem rather than a label, so a mistyped number is not taken for a name.
    if (sim::names_address(text)) {
      std::optional<std::uint16_t> a = sim::parse_word(text);
      if (!a) {
        problem(quoted(text) +
                " nao e um endereco: escreva um rotulo do programa (TABELA) ou um endereco em "
                "decimal ou em hexadecimal com H no fim (0100H)");
        return std::nullopt;
      }
      t.address = *a;
      return t;
    }
    if (text.find_first_of(" \t,=#;") != std::string_view::npos) {
      problem(quoted(text) + " nao e um rotulo: escreva um nome so, sem espacos (TABELA), ou um endereco (0100H)");
      return std::nullopt;
    }
    // Labels are stored in upper case, so "tabela" and "TABELA" count as one target when
    // duplicates are sought. Whether a program has the label is not asked here.
    t.label = upper(text);
    return t;
  }

  std::optional<int> register_number(std::string_view text) {
    if (text.size() >= 2 && (text[0] == 'R' || text[0] == 'r')) {
      if (std::optional<std::int64_t> n = count_value(text.substr(1), 15)) {
        // A number of two digits may not begin with zero: "R7" and "r15" are accepted, "R07" is
        // refused, and so is "R16", which is above the limit passed to count_value.
        if (text.size() == 2 || text[1] != '0') return static_cast<int>(*n);
      }
    }
    problem(quoted(text) + " nao e um registrador: escreva R0 a R15, " + write_as());
    return std::nullopt;
  }

  std::optional<int> port_number(std::string_view text) {
    if (std::optional<std::int64_t> n = count_value(text, 15)) return static_cast<int>(*n);
    problem(quoted(text) + " nao e uma porta: escreva o numero da porta, de 0 a 15; " + write_as());
    return std::nullopt;
  }

  std::optional<std::uint64_t> steps(std::string_view value) {
    std::optional<std::int64_t> n = count_value(value, static_cast<std::int64_t>(kMaxSteps));
    // Zero is a valid count for count_value but no use as a limit of steps, so it is refused here
    // along with what is not a number.
    if (n && *n > 0) return static_cast<std::uint64_t>(*n);
    problem(quoted(value) + " nao e um limite de passos: escreva um numero de 1 a " + std::to_string(kMaxSteps) + ", " +
            write_as());
    return std::nullopt;
  }
};

// The line where something was given first, for "given twice".
std::string twice(std::string_view what, std::int32_t first) {
  return std::string(what) + " ja foi dado na linha " + std::to_string(first) + ": deixe um so";
}

void read_title(Parser& p, std::string_view value) {
  // An empty title can stand for "not given yet" because read_line refuses the keyword without a
  // value.
  if (!p.result.exercise.title.empty()) return p.problem("o exercicio ja tem nome: deixe uma linha \"exercicio:\" so");
  p.result.exercise.title = std::string(value);
}

void read_description(Parser& p, std::string_view value) {
  Exercise& e = p.result.exercise;
  // Line numbers start at 1, so 0 is free to mean that no description was given; check_whole
  // relies on the same convention.
  if (e.description_line != 0) return p.problem(twice("descricao", e.description_line));
  e.description = std::string(value);
  e.description_line = p.line;
}

void read_steps(Parser& p, std::string_view value) {
  std::optional<std::uint64_t> n = p.steps(value);
  if (!n) return;
  // The same keyword serves two places: after a "teste" line it sets that test's own limit, before
  // the first one it sets the exercise's.
  if (Test* t = p.test()) {
    if (t->steps) return p.problem("o teste \"" + t->name + "\" ja tem limite de passos: deixe um so");
    t->steps = n;
  } else {
    p.result.exercise.steps = *n;
  }
}

void read_source(Parser& p, std::string_view value) {
  Exercise& e = p.result.exercise;
  if (!e.source.empty()) return p.problem("o nome do fonte ja foi dado: deixe uma linha \"fonte:\" so");
  // Both separators are refused on any platform, so that an exercise is read in the same way
  // wherever it is opened.
  if (value.find_first_of("/\\") != std::string_view::npos) {
    return p.problem("fonte: de so o nome do arquivo, sem pasta (" + p.write_as() + ")");
  }
  e.source = std::string(value);
}

struct RuleName {
  std::string_view name;
  RuleKind kind;
  std::string_view example;
};

// A rule's kind, name and example sit in one row. A new kind needs a row here, a case in read_rule
// and one in Rule::text.
constexpr RuleName kRules[] = {
    {"usa", RuleKind::Uses, "regra: usa JSRD"},
    {"nao-usa", RuleKind::Avoids, "regra: nao-usa SUB"},
    {"cabe-na-imagem", RuleKind::FitsImage, "regra: cabe-na-imagem"},
    {"no-maximo", RuleKind::MostWords, "regra: no-maximo 20 palavras"},
};

void read_rule(Parser& p, std::string_view value) {
  // The value is split at its first blank: "no-maximo 20 palavras" gives the name "no-maximo" and
  // the rest "20 palavras". The name is then compared in lower case.
  const std::size_t blank = value.find_first_of(" \t");
  const std::string name = lower(value.substr(0, blank));
  const std::string_view rest = blank == std::string_view::npos ? std::string_view() : trimmed(value.substr(blank));
  const RuleName* found = nullptr;
  for (const RuleName& r : kRules) {
    if (r.name == name) found = &r;
  }
  if (found == nullptr) {
    return p.problem("regra desconhecida " + quoted(name) +
                     ": escreva \"regra: usa MNEMONICO\", \"regra: nao-usa MNEMONICO\", \"regra: cabe-na-imagem\" "
                     "ou \"regra: no-maximo N palavras\"");
  }
  Rule rule;
  rule.kind = found->kind;
  rule.line = p.line;
  const std::string example = "escreva por exemplo \"" + std::string(found->example) + "\"";
  switch (found->kind) {
    case RuleKind::Uses:
    case RuleKind::Avoids:
      // Exactly one mnemonic is accepted. A blank or a comma inside the rest means that several
      // were listed, and each of them needs a rule line of its own.
      if (rest.empty() || rest.find_first_of(" \t,") != std::string_view::npos) {
        return p.problem("a regra " + std::string(found->name) + " nomeia uma instrucao: " + example);
      }
      rule.mnemonic = upper(rest);
      break;
    case RuleKind::FitsImage:
      if (!rest.empty()) return p.problem("cabe-na-imagem nao leva valor: " + example);
      break;
    case RuleKind::MostWords: {
      // The rest is split once more, so "20 palavras" gives 20 and the unit. The unit is required
      // and, unlike the rule's name, must be in lower case.
      const std::size_t space = rest.find_first_of(" \t");
      const std::optional<std::int64_t> n = count_value(rest.substr(0, space), 65536);
      const std::string_view unit = space == std::string_view::npos ? std::string_view() : trimmed(rest.substr(space));
      if (!n || (unit != "palavras" && unit != "palavra")) {
        return p.problem("a regra no-maximo conta palavras de codigo: " + example);
      }
      rule.words = *n;
      break;
    }
  }
  p.result.exercise.rules.push_back(std::move(rule));
}

void read_test(Parser& p, std::string_view value) {
  Exercise& e = p.result.exercise;
  // A repeated name is reported, yet the test is added all the same. The lines below then fill the
  // new test; otherwise they would land in the previous one and raise false "given twice"
  // problems.
  for (const Test& t : e.tests) {
    if (t.name == value) {
      p.problem("ja ha um teste \"" + t.name + "\" (linha " + std::to_string(t.line) + "): de outro nome a este");
      break;
    }
  }
  Test t;
  t.name = std::string(value);
  t.line = p.line;
  e.tests.push_back(std::move(t));
}

void read_points(Parser& p, std::string_view value) {
  // Zero is accepted, so a test can be run and shown without counting towards the grade.
  std::optional<std::int64_t> n = count_value(value, kMaxPoints);
  if (!n) {
    return p.problem(quoted(value) + " nao sao pontos: escreva um numero inteiro de 0 a " + std::to_string(kMaxPoints) +
                     ", " + p.write_as());
  }
  p.test()->points = *n;
}

void read_hidden(Parser& p, std::string_view) { p.test()->hidden = true; }
void read_visible(Parser& p, std::string_view) { p.test()->hidden = false; }

void read_end(Parser& p, std::string_view value) {
  const std::string v = lower(value);
  if (v == "hlt") {
    p.test()->end = EndKind::Halt;
  } else if (v == "entrada") {
    p.test()->end = EndKind::Input;
  } else if (v == "passos") {
    p.test()->end = EndKind::Steps;
  } else {
    p.problem(quoted(value) +
              " nao e um fim: escreva \"fim: hlt\" (para no HLT), \"fim: entrada\" (ou num IN sem entrada) ou "
              "\"fim: passos\" (ou no limite de passos)");
  }
}

// memoria: and espera-memoria:
void read_memory(Parser& p, std::string_view value, std::vector<MemoryWords> Test::*list) {
  // The list is given as a pointer to a member of Test, so one function serves both the values set
  // before a run and those expected after it. Nothing is added until both sides have been read
  // without a problem.
  auto sides = p.assignment(value);
  if (!sides) return;
  std::optional<Target> target = p.target(sides->first);
  if (!target) return;
  std::optional<std::vector<std::uint16_t>> words = p.words(sides->second);
  if (!words) return;
  std::vector<MemoryWords>& into = p.test()->*list;
  for (const MemoryWords& m : into) {
    // Two labels are compared by name and two addresses by value, so 256 and 0100H are the same
    // target. A label and an address are never taken as equal, because where the label lies is not
    // known while the exercise is read.
    if (m.target.label == target->label && (!m.target.label.empty() || m.target.address == target->address)) {
      return p.problem(twice(target->text(), m.line));
    }
  }
  into.push_back(MemoryWords{std::move(*target), std::move(*words), p.line});
}

void read_registers(Parser& p, std::string_view value, std::vector<RegisterWord> Test::*list) {
  auto sides = p.assignment(value);
  if (!sides) return;
  std::optional<int> r = p.register_number(sides->first);
  if (!r) return;
  std::optional<std::uint16_t> w = p.word(sides->second);
  if (!w) return;
  std::vector<RegisterWord>& into = p.test()->*list;
  for (const RegisterWord& g : into) {
    // A register may appear once in each list. The same one can be preset and also expected, since
    // those are two different lists.
    if (g.reg == *r) return p.problem(twice("R" + std::to_string(*r), g.line));
  }
  into.push_back(RegisterWord{*r, *w, p.line});
}

void read_ports(Parser& p, std::string_view value, std::vector<PortWords> Test::*list, bool last_only) {
  auto sides = p.assignment(value);
  if (!sides) return;
  std::optional<int> port = p.port_number(sides->first);
  if (!port) return;
  std::optional<std::vector<std::uint16_t>> words = p.words(sides->second);
  if (!words) return;
  // The shared reader accepts a list of values, but the last word of a port is a single one, so a
  // longer list is refused for this keyword.
  if (last_only && words->size() != 1) {
    return p.problem("espera-ultima confere uma palavra so, a ultima da porta: " + p.write_as());
  }
  std::vector<PortWords>& into = p.test()->*list;
  for (const PortWords& g : into) {
    // "espera-saida" and "espera-ultima" write to the same list, so a port can have one of the two
    // in a test but not both.
    if (g.port == *port) return p.problem(twice("a porta " + std::to_string(*port), g.line));
  }
  into.push_back(PortWords{*port, std::move(*words), last_only, p.line});
}

// These short functions give each keyword the plain signature that Reader asks for and choose the
// list that the shared reader fills.
void read_preset_memory(Parser& p, std::string_view v) { read_memory(p, v, &Test::memory); }
void read_expected_memory(Parser& p, std::string_view v) { read_memory(p, v, &Test::expected_memory); }
void read_preset_register(Parser& p, std::string_view v) { read_registers(p, v, &Test::registers); }
void read_expected_register(Parser& p, std::string_view v) { read_registers(p, v, &Test::expected_registers); }
void read_input(Parser& p, std::string_view v) { read_ports(p, v, &Test::inputs, false); }
void read_output(Parser& p, std::string_view v) { read_ports(p, v, &Test::outputs, false); }
void read_last_output(Parser& p, std::string_view v) { read_ports(p, v, &Test::outputs, true); }

// One row a keyword, in the order of the manual.
// clang-format off
constexpr Keyword kKeywords[] = {
    {"exercicio",          Scope::Exercise, true,  "exercicio: soma de uma tabela",   read_title},
    {"descricao",          Scope::Exercise, true,  "descricao: z7.isa",               read_description},
    {"passos",             Scope::Both,     true,  "passos: 10000",                   read_steps},
    {"fonte",              Scope::Exercise, true,  "fonte: soma.asm",                 read_source},
    {"regra",              Scope::Exercise, true,  "regra: usa JSRD",                 read_rule},
    {"teste",              Scope::Both,     true,  "teste: quatro numeros",           read_test},
    {"pontos",             Scope::Test,     true,  "pontos: 2",                       read_points},
    {"oculto",             Scope::Test,     false, "oculto",                          read_hidden},
    {"visivel",            Scope::Test,     false, "visivel",                         read_visible},
    {"fim",                Scope::Test,     true,  "fim: hlt",                        read_end},
    {"memoria",            Scope::Test,     true,  "memoria: TABELA = 1, 2, 3",       read_preset_memory},
    {"registrador",        Scope::Test,     true,  "registrador: R1 = 5",             read_preset_register},
    {"entrada",            Scope::Test,     true,  "entrada: 3 = 5, 7",               read_input},
    {"espera-saida",       Scope::Test,     true,  "espera-saida: 1 = 10, 20",        read_output},
    {"espera-ultima",      Scope::Test,     true,  "espera-ultima: 1 = 10",           read_last_output},
    {"espera-memoria",     Scope::Test,     true,  "espera-memoria: PROD = 2100",     read_expected_memory},
    {"espera-registrador", Scope::Test,     true,  "espera-registrador: R3 = 2100",   read_expected_register},
};
// clang-format on

const Keyword* find_keyword(std::string_view name) {
  // The match is exact, so the caller must pass the name in lower case. The pointer leads into a
  // constant table and stays valid for as long as the Parser keeps it.
  for (const Keyword& k : kKeywords) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

std::string unknown_keyword(std::string_view name) {
  tool::NearNames near;
  for (const Keyword& k : kKeywords) near.add(k.name);
  const std::vector<std::string> names = near.nearest(name, 1);
  std::string text = "palavra-chave desconhecida " + quoted(name);
  // The suggestion is looked up again to show its example, which relies on nearest() returning a
  // name just as it was added from the table.
  if (!names.empty()) return text + ": talvez " + names[0] + " (" + std::string(find_keyword(names[0])->example) + ")";
  return text +
         ": as do exercicio sao exercicio, descricao, passos, fonte e regra; as de um teste, teste, pontos, "
         "oculto, visivel, fim, passos, memoria, registrador, entrada, espera-saida, espera-ultima, "
         "espera-memoria e espera-registrador (docs/corrigir.md)";
}

void read_line(Parser& p, std::string_view text) {
  // The comment is cut off before anything else is looked at, so a ";" cannot be part of a value,
  // not even of a title or a test's name.
  if (const std::size_t semicolon = text.find(';'); semicolon != std::string_view::npos)
    text = text.substr(0, semicolon);
  text = trimmed(text);
  if (text.empty()) return;
  // The first colon separates the keyword, and later ones belong to the value: "teste: caso: zero"
  // names the test "caso: zero". With no colon the whole line is the keyword and the value is
  // empty.
  const std::size_t colon = text.find(':');
  const std::string name = lower(trimmed(text.substr(0, colon)));
  const std::string_view value = colon == std::string_view::npos ? std::string_view() : trimmed(text.substr(colon + 1));
  const Keyword* k = find_keyword(name);
  if (k == nullptr) return p.problem(unknown_keyword(name));
  // Set before the checks below because write_as() reads the example through this pointer, which
  // is null until a first keyword has been recognised.
  p.keyword = k;
  if (k->scope == Scope::Exercise && p.in_test()) {
    return p.problem(std::string(k->name) +
                     " vale para o exercicio inteiro: escreva essa linha antes do primeiro \"teste:\"");
  }
  if (k->scope == Scope::Test && !p.in_test()) {
    return p.problem(std::string(k->name) + " e de um teste: escreva antes dela uma linha \"teste: NOME\"");
  }
  if (k->takes_value && value.empty())
    return p.problem("falta o valor de " + std::string(k->name) + ": " + p.write_as());
  // The test is for the colon and not for the value, so "oculto:" with nothing after it is refused
  // too.
  if (!k->takes_value && colon != std::string_view::npos) {
    return p.problem(std::string(k->name) + " nao leva valor: escreva so \"" + std::string(k->name) + "\"");
  }
  k->read(p, value);
  if (k->read == read_test) p.test()->block_start = p.last_content + 1;
  p.last_content = p.line;
}

// Checks of the whole file, once it is read.
void check_whole(Parser& p) {
  const Exercise& e = p.result.exercise;
  p.line = 1;
  if (e.description_line == 0) {
    p.problem(
        "falta a linha \"descricao: ARQUIVO\", o conjunto de instrucoes dos programas (por exemplo "
        "\"descricao: z7.isa\", ao lado do exercicio), antes do primeiro teste");
  }
  if (e.tests.empty()) {
    p.problem(
        "o exercicio nao tem testes: escreva ao menos um, \"teste: NOME\" e abaixo dele o que confere "
        "(espera-saida: 1 = 10)");
  }
  std::stable_sort(p.result.problems.begin(), p.result.problems.end(),
                   [](const ExerciseProblem& a, const ExerciseProblem& b) { return a.line < b.line; });
}

}  // namespace

ExerciseParse parse_exercise(std::string_view text) {
  Parser p;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines are counted too, so the number is the one an editor shows. A "\n" at
    // the very end opens no further line, because the loop stops when start reaches the size.
    ++p.line;
    read_line(p, text.substr(start, end - start));
    start = end + 1;
  }
  check_whole(p);
  return p.result;
}

// Expects the very text that `exercise` was parsed from, since the two are matched by line number
// alone. Kept lines are copied byte for byte, with their comments and line ends.
std::string published_exercise(std::string_view text, const Exercise& exercise) {
  // The lines of hidden blocks, as ranges [first, end) of line numbers.
  std::vector<std::pair<std::int32_t, std::int32_t>> hidden;
  for (std::size_t i = 0; i < exercise.tests.size(); ++i) {
    if (!exercise.tests[i].hidden) continue;
    const std::int32_t end =
        i + 1 < exercise.tests.size() ? exercise.tests[i + 1].block_start : std::numeric_limits<std::int32_t>::max();
    hidden.emplace_back(exercise.tests[i].block_start, end);
  }
  std::string out;
  // The ranges are in ascending order and do not overlap, because the tests are stored in file
  // order. One index that moves forward is therefore enough, with no search for each line.
  std::size_t next = 0;
  std::int32_t line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    // Lines are counted as parse_exercise counts them; if the two ways of splitting differed, the
    // ranges would be shifted and hidden lines could be copied.
    ++line;
    while (next < hidden.size() && hidden[next].second <= line) ++next;
    if (next == hidden.size() || line < hidden[next].first) {
      out.append(text.substr(start, end - start));
      // A last line that has no line end gets none here either.
      if (!last) out += '\n';
    }
    start = end + 1;
  }
  return out;
}

// The names come from the parser's own table, so the list cannot drift from what is accepted. The
// views point to string literals and stay valid after the call.
std::vector<std::string_view> exercise_keywords() {
  std::vector<std::string_view> out;
  for (const Keyword& k : kKeywords) out.push_back(k.name);
  return out;
}

}  // namespace z7::grade
