// Grades a submission: assembles it in memory (lint's first erros when it does not),
// checks the exercise's rules on its code, then runs each test on the machine loaded once
// with the program, from the test's presets to a stop, and compares what the test expects.
// Reads the exercise, the description and the submission's text; writes the result.
#include "grade/grade.hpp"

#include <algorithm>
#include <set>

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "output/writers.hpp"
#include "sim/preset.hpp"
#include "tool/assemble_text.hpp"
#include "tool/findings.hpp"
#include "tool/lint.hpp"

namespace z7::grade {

// The switch lists its cases with no default; a value outside them falls through to the empty
// string after it.
const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed: return "passou";
    case Outcome::NotDelivered: return "nao-entregue";
    case Outcome::NotAssembled: return "nao-monta";
    case Outcome::Contract: return "contrato";
    case Outcome::WrongAnswer: return "resposta-errada";
    case Outcome::NoStop: return "nao-parou";
    case Outcome::WrongStop: return "parou-errado";
    case Outcome::Rule: return "regra";
  }
  return "";
}

const char* outcome_meaning(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed: return "o programa deu o resultado esperado";
    case Outcome::NotDelivered: return "nenhum fonte foi entregue";
    case Outcome::NotAssembled: return "o fonte nao monta";
    case Outcome::Contract: return "falta ao programa um rotulo que o enunciado pede";
    case Outcome::WrongAnswer: return "o programa parou, mas com outro resultado";
    case Outcome::NoStop: return "o programa nao parou dentro do limite de passos";
    case Outcome::WrongStop:
      return "o programa parou antes do HLT (uma palavra que nao e instrucao, IN sem entrada ou uma instrucao sem "
             "efeito)";
    case Outcome::Rule: return "o fonte quebra uma regra do exercicio";
  }
  return "";
}

// The floor of five characters asks for at least one before the extension and keeps size() - 4
// from wrapping below zero: ".asm" (4) is refused, "a.ASM" (5) folds to ".asm" and is accepted.
bool is_source_name(std::string_view name) {
  if (name.size() < 5) return false;
  std::string ext(name.substr(name.size() - 4));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".asm";
}

namespace {

// Folds A to Z alone, whatever the locale, so any other byte, such as one of an accented letter,
// must match exactly.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

// Gives an index into files. The name the exercise asks for wins; failing that, a lone file is
// taken whatever it is called, so with "fonte: soma.asm" and the single file "x.asm" the answer is
// 0. With none, or several and no match, it returns nothing and fills missing with the reason; on
// success missing is left as it was.
std::optional<std::size_t> choose_source(const Exercise& exercise, const std::vector<std::string>& files,
                                         std::string& missing) {
  if (!exercise.source.empty()) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (same_letters(files[i], exercise.source)) return i;
    }
  }
  if (files.size() == 1) return 0;
  if (files.empty()) {
    missing = "nenhum fonte .asm entregue";
  } else if (exercise.source.empty()) {
    missing = std::to_string(files.size()) + " fontes .asm e o exercicio nao diz qual corrigir (fonte: NOME.asm)";
  } else {
    missing = std::to_string(files.size()) + " fontes .asm e nenhum e " + exercise.source;
  }
  return std::nullopt;
}

namespace {

// The one place that asks lint for a source's erros: its first ones, with what to write.
std::vector<SourceFinding> assembly_erros(const std::string& description_name, const std::string& description,
                                          const std::string& source_name, const std::string& source) {
  constexpr std::size_t kShown = 3;
  std::vector<SourceFinding> out;
  // Keeps lint's order and skips what is not an error before counting, so warnings never use up
  // one of the three places.
  for (const tool::Finding& f : tool::lint_program(description_name, description, source_name, source)) {
    if (f.severity != tool::Severity::Error) continue;
    SourceFinding s{f.line, f.column, "erro [" + f.code + "]: " + f.message, {}};
    for (const std::string& note : f.notes) s.help.push_back("nota: " + note);
    for (const tool::Help& help : f.help) s.help.push_back("ajuda: " + help.text);
    out.push_back(std::move(s));
    if (out.size() == kShown) break;
  }
  return out;
}

// "0032 (50)", and for a word with bit 15 set its signed value too.
std::string word_text(std::uint16_t w) {
  // The signed value is the word less 65536: FFFE is 65534, shown as "FFFE (65534, com sinal -2)".
  // Words below 8000 read the same both ways and get no second number.
  std::string text = hex_text(w, 4) + " (" + std::to_string(w);
  if (w >= 0x8000) text += ", com sinal " + std::to_string(static_cast<int>(w) - 0x10000);
  return text + ")";
}

std::string address_text(std::uint16_t a) { return hex_text(a, 4) + "H"; }

// "linha 12" of the source, or "" when the address holds no line.
std::string line_of(const sim::Machine& m, std::uint16_t address) {
  // The text brings its own leading space and parentheses, so callers append it straight after an
  // address; a line of zero or less adds nothing.
  const std::int32_t line = m.source_line(address);
  return line > 0 ? " (linha " + std::to_string(line) + ")" : "";
}

// "TABELA+2 (0022H)", "0100H".
std::string place_text(const Target& target, std::size_t offset, std::uint16_t address) {
  // The caller passes the address with the offset already added, so a target without a label shows
  // just that: word 2 from 0100H appears as "0102H". The offset after a label is decimal, the
  // address hexadecimal.
  if (target.label.empty()) return address_text(address);
  return target.label + (offset == 0 ? "" : "+" + std::to_string(offset)) + " (" + address_text(address) + ")";
}

// The mnemonics of the code lines, with the first line of each.
struct CodeFacts {
  // Kept in order of first appearance, one entry a mnemonic; line_of depends on that to give the
  // first line that uses it.
  std::vector<std::pair<std::string, std::int32_t>> mnemonics;
  std::optional<std::int32_t> line_of(std::string_view mnemonic) const {
    for (const auto& [name, line] : mnemonics) {
      if (name == mnemonic) return line;
    }
    return std::nullopt;
  }
};

// Splits each code line into tokens again, since the rules need the instruction names and not the
// assembled words. The set filters repeats; the vector keeps the line of the first use.
CodeFacts code_facts(const Assembly& a, const InstrList& instructions) {
  CodeFacts facts;
  std::set<std::string, std::less<>> seen;
  // LineTokens needs a Reporter, so one is set up over a scratch text that is dropped on return;
  // what it writes there never joins the student's result.
  TextOut scratch;
  Reporter rep(scratch);
  for (const SourceLine& l : a.code_lines) {
    LineTokens t(l.text(), l.shape(), instructions, rep, l.line_number);
    while (t.next()) {
      // Passes over whatever stands before the instruction, then the break below ends the line at
      // its first instruction token, so a line gives at most one mnemonic.
      if (t.cls != TC_INSTRUCTION) continue;
      if (seen.insert(std::string(t.token)).second) facts.mnemonics.emplace_back(t.token, l.line_number);
      break;
    }
    // Cleared after each line so that an error flagged on one does not carry into the next.
    rep.error_flag = 0;
  }
  return facts;
}

// The rule the code breaks first, as a reason, or "".
std::string broken_rule(const Exercise& exercise, const Assembly& a, const InstrList& instructions) {
  // Rules are tried in the order the exercise holds them and the first broken one ends the search,
  // so a program that breaks two hears of the earlier. An empty string means that none is broken.
  const CodeFacts facts = code_facts(a, instructions);
  for (const Rule& r : exercise.rules) {
    const std::string rule = " (regra \"" + r.text() + "\", linha " + std::to_string(r.line) + " do exercicio)";
    switch (r.kind) {
      case RuleKind::Uses:
        if (!facts.line_of(r.mnemonic)) return "o programa nao usa " + r.mnemonic + rule;
        break;
      case RuleKind::Avoids:
        if (std::optional<std::int32_t> line = facts.line_of(r.mnemonic)) {
          return "o programa usa " + r.mnemonic + " na linha " + std::to_string(*line) + rule;
        }
        break;
      case RuleKind::FitsImage:
        for (const SourceLine& l : a.code_lines) {
          // Addresses are kept as hexadecimal text, so they are converted before comparing. With
          // an image of 128 words, 007FH is the last address that passes and 0080H is reported.
          if (static_cast<std::size_t>(hex_value(l.address.view())) < kImageWords) continue;
          return "a palavra de codigo da linha " + std::to_string(l.line_number) + " fica em " +
                 address_text(static_cast<std::uint16_t>(hex_value(l.address.view()))) + ", fora das " +
                 std::to_string(kImageWords) + " palavras da imagem" + rule;
        }
        break;
      case RuleKind::MostWords:
        // The limit itself is allowed: 20 words pass "no-maximo 20 palavras" and 21 do not. The
        // count is cast to the signed type of the limit, so that signed and unsigned are not mixed
        // in the comparison.
        if (static_cast<std::int64_t>(a.code_lines.size()) > r.words) {
          return "o programa tem " + std::to_string(a.code_lines.size()) + " palavras de codigo, mais que " +
                 std::to_string(r.words) + rule;
        }
        break;
    }
  }
  return "";
}

// What a test needs of the program that the program may lack.
struct Program {
  // Held by reference, so the labels must outlive this; grade keeps both as locals while the tests
  // run.
  const sim::ProgramLabels& labels;
};

// Where a target stands in the program, or nothing when it is a label the program lacks.
std::optional<std::uint16_t> address_of(const Target& t, const Program& p) {
  // A plain address always resolves, so the empty result can come only from a label. run_test
  // relies on this to settle every target before the unchecked dereferences further on.
  if (t.label.empty()) return t.address;
  return p.labels.address(t.label);
}

// The lines of the loop a run was in when the step limit cut it: those of the next steps.
std::string loop_lines(sim::Machine& m) {
  constexpr int kLookAhead = 256;
  std::set<std::int32_t> lines;
  for (int i = 0; i < kLookAhead; ++i) {
    const std::int32_t line = m.source_line(m.pc());
    if (line > 0) lines.insert(line);
    if (m.step() != sim::Stop::None) break;
  }
  if (lines.empty()) return "o PC estava em " + address_text(m.pc()) + ", fora das linhas do programa";
  if (lines.size() == 1) return "o laco da linha " + std::to_string(*lines.begin());
  return "o laco das linhas " + std::to_string(*lines.begin()) + " a " + std::to_string(*lines.rbegin());
}

std::string stop_reason(const sim::Machine& m, sim::Stop stop, const sim::ProgramLabels& labels) {
  const sim::StopDetail& d = m.stop_detail();
  // One is added to steps() to name the step at which the run stopped: with 4 steps counted, the
  // text says "no passo 5".
  const std::string at =
      " em " + address_text(d.address) + line_of(m, d.address) + ", no passo " + std::to_string(m.steps() + 1);
  switch (stop) {
    case sim::Stop::Input: return "IN sem entrada na porta " + std::to_string(d.port) + at;
    case sim::Stop::Invalid:
      // A DB word, which the machine gives its DB line, is named by its label instead.
      if (const std::string data = labels.data_name(d.address); !data.empty()) {
        return "a execucao passou das instrucoes e chegou ao dado " + data + " em " + address_text(d.address) +
               ", no passo " + std::to_string(m.steps() + 1) + " (falta um HLT?)";
      }
      if (m.source_line(d.address) == 0) {
        return "a execucao chegou a palavra " + hex_text(d.word, 4) + at +
               ", fora do que o programa escreveu (passou da ultima instrucao?)";
      }
      return "a palavra " + hex_text(d.word, 4) + at + " nao e uma instrucao" +
             (d.instruction != nullptr ? " (e um dado, " + d.instruction->Nome + ")" : "");
    case sim::Stop::NoEffect:
      return (d.instruction != nullptr ? d.instruction->Nome : std::string("a instrucao")) + at +
             " nao tem efeito descrito na descricao";
    // Not met here: the grader loads the program at its addresses, not as the board holds it.
    case sim::Stop::ImageEnd: return "a execucao saiu das " + std::to_string(kImageWords) + " palavras da imagem" + at;
    // Halt and StepLimit do not get here from run_test: the first is accepted for every EndKind
    // and the second has its own message.
    default: return "";
  }
}

// The first difference between what the run gave and what the test expects, or "".
std::string first_difference(const Test& test, const sim::Machine& m, const Program& p) {
  for (const PortWords& want : test.outputs) {
    std::vector<sim::Output> got;
    for (const sim::Output& o : m.outputs()) {
      if (o.port == want.port) got.push_back(o);
    }
    const std::string port = "a porta " + std::to_string(want.port);
    // Looks at words[0] alone, so a last_only entry must hold at least one word. Earlier words on
    // the port are ignored.
    if (want.last_only) {
      if (got.empty()) return port + " nao recebeu nada; esperava " + word_text(want.words[0]) + " por ultimo";
      if (got.back().value != want.words[0]) {
        return "a ultima palavra da porta " + std::to_string(want.port) + " foi " + word_text(got.back().value) +
               ", no passo " + std::to_string(got.back().step) + "; esperava " + word_text(want.words[0]);
      }
      continue;
    }
    // Runs to the longer of the two lists, so both a shortfall and a surplus are seen. Expecting
    // 5, 6 and getting 5 reports 1 of 2 words at i = 1; expecting 5 and getting 5, 6 reports one
    // too many. The two bounds tests must stay ahead of the value comparison, which indexes both
    // lists.
    for (std::size_t i = 0; i < want.words.size() || i < got.size(); ++i) {
      const std::string nth = " (a " + std::to_string(i + 1) + "a palavra)";
      if (i >= got.size()) {
        return tool::joined({port, " recebeu ", std::to_string(got.size()), " de ", std::to_string(want.words.size()),
                             " palavras; faltou ", word_text(want.words[i]), nth});
      }
      if (i >= want.words.size()) {
        return tool::joined({port, " recebeu uma palavra a mais, ", word_text(got[i].value), " no passo ",
                             std::to_string(got[i].step), nth, "; esperava so ", std::to_string(want.words.size())});
      }
      if (got[i].value != want.words[i]) {
        return tool::joined({port, " recebeu ", word_text(got[i].value), " no passo ", std::to_string(got[i].step), nth,
                             "; esperava ", word_text(want.words[i])});
      }
    }
  }
  const std::string at_end = " no fim (passo " + std::to_string(m.steps()) + ")";
  for (const MemoryWords& want : test.expected_memory) {
    // Dereferenced without a test because run_test has already turned a label the program lacks
    // into Outcome::Contract.
    const std::uint16_t base = *address_of(want.target, p);
    for (std::size_t k = 0; k < want.words.size(); ++k) {
      // The cast keeps the sum in 16 bits, so a list that starts at FFFFH goes on at 0000H.
      const auto a = static_cast<std::uint16_t>(base + k);
      if (m.memory(a) != want.words[k]) {
        return place_text(want.target, k, a) + " tem " + word_text(m.memory(a)) + at_end + "; esperava " +
               word_text(want.words[k]);
      }
    }
  }
  for (const RegisterWord& want : test.expected_registers) {
    if (m.reg(want.reg) != want.word) {
      return "R" + std::to_string(want.reg) + " tem " + word_text(m.reg(want.reg)) + at_end + "; esperava " +
             word_text(want.word);
    }
  }
  return "";
}

// HLT satisfies every kind of ending; Input and Steps each admit one further stop. A test that
// ends by Input therefore still fails when the step limit cuts it.
bool accepted_stop(EndKind end, sim::Stop stop) {
  if (stop == sim::Stop::Halt) return true;
  if (end == EndKind::Input) return stop == sim::Stop::Input;
  if (end == EndKind::Steps) return stop == sim::Stop::StepLimit;
  return false;
}

// One test on the loaded machine: presets, the run, the checks; the presets are taken
// back after it, so that the next test starts from the program as loaded.
TestResult run_test(const Exercise& exercise, const Test& test, sim::Machine& m, const Program& p) {
  TestResult r;
  // Both label checks come before the machine is touched, so these early returns leave no preset
  // to take back.
  for (const MemoryWords& w : test.memory) {
    if (!address_of(w.target, p)) {
      r.outcome = Outcome::Contract;
      r.reason = "o teste poe palavras em " + w.target.label + ", mas o programa nao tem esse rotulo";
      return r;
    }
  }
  for (const MemoryWords& w : test.expected_memory) {
    if (!address_of(w.target, p)) {
      r.outcome = Outcome::Contract;
      r.reason = "o teste le o resultado em " + w.target.label + ", mas o programa nao tem esse rotulo";
      return r;
    }
  }
  // The reset comes before the presets, so that they are laid over the reset machine and not the
  // other way round.
  m.reset();
  std::vector<std::pair<std::uint16_t, std::uint16_t>> saved;
  std::string overruns;
  for (const MemoryWords& w : test.memory) {
    const std::uint16_t base = *address_of(w.target, p);
    for (std::size_t k = 0; k < w.words.size(); ++k) {
      const auto a = static_cast<std::uint16_t>(base + k);
      // The old word is read before the preset overwrites it; the pair is what the loop at the end
      // puts back.
      saved.emplace_back(a, m.memory(a));
      m.preset_memory(a, w.words[k]);
    }
    // A bare address declares no length to run past, so only labelled targets are checked for
    // overrun.
    if (w.target.label.empty()) continue;
    if (std::string into = p.labels.overrun(base, w.words.size()); !into.empty()) {
      overruns += "; as " + std::to_string(w.words.size()) + " palavras dadas em " + w.target.label +
                  " passam por cima de " + into + " (o programa declarou menos palavras ali)";
    }
  }
  for (const RegisterWord& g : test.registers) m.set_register(g.reg, g.word);
  // Empties all 16 ports first, so that a port this test does not mention cannot still hold words
  // given by the previous one.
  for (int port = 0; port < 16; ++port) m.set_input(port, {});
  for (const PortWords& in : test.inputs) m.set_input(in.port, in.words);

  const std::uint64_t limit = exercise.steps_of(test);
  const sim::Stop stop = m.run(limit);
  if (!accepted_stop(test.end, stop)) {
    // The step limit gets its own outcome, and the lines of the loop, because stop_reason has no
    // text for it.
    if (stop == sim::Stop::StepLimit) {
      r.outcome = Outcome::NoStop;
      r.reason = "nao parou em " + std::to_string(limit) + " passos: " + loop_lines(m);
    } else {
      r.outcome = Outcome::WrongStop;
      r.reason = stop_reason(m, stop, p.labels);
    }
  } else if (std::string difference = first_difference(test, m, p); !difference.empty()) {
    r.outcome = Outcome::WrongAnswer;
    r.reason = std::move(difference);
  } else {
    // A pass sets nothing but the points: it relies on a fresh TestResult having Outcome::Passed
    // and an empty reason.
    r.points = test.points;
  }
  // An overrun does not fail a test by itself; it is added to the reason of one that failed, where
  // it may explain the wrong result.
  if (r.outcome != Outcome::Passed) r.reason += overruns;
  // Undone in reverse because presets may overlap. If an address holds 7 and is preset to 1 and
  // then 2, the saved words are 7 and 1; going backwards writes 1 and then 7, while going forwards
  // would leave 1 in the program for the next test.
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) m.preset_memory(it->first, it->second);
  return r;
}

// Why a text is no source the grader assembles, or "": larger than any program of the
// 128-word image needs (so that a huge submission costs the class nothing), or not text,
// a NUL byte in it, or an end-of-file byte (1AH) with more after it, where the assembler
// would read a shorter program than the file holds.
std::string not_a_source(std::string_view text) {
  // The size is tested before the scan, so an oversized text is turned away without being read
  // through.
  if (text.size() > kLargestSource) {
    return "o fonte tem " + std::to_string(text.size()) + " bytes, mais que o limite de " +
           std::to_string(kLargestSource) + " de um fonte corrigido";
  }
  std::int32_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    // An end-of-file byte is accepted when nothing but CR, LF or more 1AH follows it to the end of
    // the text. So 1AH and a line break at the end pass, while 1AH, a line break and "B" is
    // refused, with the line of that 1AH.
    const bool trailing_end = c == '\x1A' && text.find_first_not_of("\r\n\x1A", i) == std::string_view::npos;
    if ((c == '\0' || c == '\x1A') && !trailing_end) {
      return "o fonte nao e texto: tem o byte " + hex_text(static_cast<unsigned char>(c), 2) + "H na linha " +
             std::to_string(line) + " (um arquivo binario?)";
    }
  }
  return "";
}

// Every test gets the outcome of the whole submission.
void fail_whole(StudentResult& s, const Exercise& exercise, Outcome outcome, std::string problem) {
  // The tests copy s.problem and not the parameter, which has been moved from by then. One entry
  // is made for each test of the exercise, so the results keep the same indexes as for a program
  // that ran.
  s.whole = outcome;
  s.problem = std::move(problem);
  s.tests.assign(exercise.tests.size(), TestResult{outcome, s.problem, 0});
}

}  // namespace

// The machine is built from the member description_, since the parameter of that text has been
// moved from. Members are initialised in the order the class declares them, so description_ must
// be declared before machine_.
Grader::Grader(const Exercise& exercise, std::string description_name, std::string description)
    : exercise_(exercise),
      description_name_(std::move(description_name)),
      description_(std::move(description)),
      machine_(description_) {
  machine_.set_history(0);
}

std::vector<std::string> Grader::description_errors() const {
  std::vector<std::string> out;
  for (const sim::EffectProblem& p : machine_.problems()) {
    // Only problems marked as errors are given, as "12: text"; the rest are dropped, so an empty
    // list does not mean that the description had no remarks.
    if (p.error) out.push_back(std::to_string(p.line) + ": " + p.text);
  }
  return out;
}

// A row of gates, each needing the one before: a delivered source, readable text, assembly,
// loading, the rules, then the tests. The first that fails gives its outcome to the whole
// submission and returns, so no test runs on a program that did not load or that breaks a rule.
StudentResult Grader::grade(const Submission& submission) {
  StudentResult s;
  s.name = submission.name;
  s.file = submission.file;
  if (!submission.source) {
    fail_whole(s, exercise_, Outcome::NotDelivered, submission.missing);
    return s;
  }
  if (std::string problem = not_a_source(*submission.source); !problem.empty()) {
    fail_whole(s, exercise_, Outcome::NotAssembled, std::move(problem));
    return s;
  }
  Assembly assembly;
  if (std::optional<tool::Finding> e = tool::assemble_text(machine_.instructions(), *submission.source, assembly)) {
    // Lint reads the source again only when assembly has failed, to give fuller messages than the
    // single finding that assemble_text returns.
    s.findings = assembly_erros(description_name_, description_, submission.file, *submission.source);
    // If lint gives no error, the assembler's own finding stands in, with column 0 and no help.
    // This also guarantees that front() below has an element.
    if (s.findings.empty()) s.findings.push_back(SourceFinding{e->line, 0, e->message, {}});
    const SourceFinding& first = s.findings.front();
    fail_whole(s, exercise_, Outcome::NotAssembled, "linha " + std::to_string(first.line) + ": " + first.text);
    return s;
  }
  // The program is loaded once for all its tests, which is why run_test must put back each word it
  // presets.
  if (std::optional<std::string> problem = machine_.load(assembly)) {
    fail_whole(s, exercise_, Outcome::NotAssembled, *problem);
    return s;
  }
  if (std::string rule = broken_rule(exercise_, assembly, machine_.instructions()); !rule.empty()) {
    fail_whole(s, exercise_, Outcome::Rule, std::move(rule));
    return s;
  }
  // Declared ahead of program, which refers to it, and alive until the last test is done.
  const sim::ProgramLabels labels(assembly);
  const Program program{labels};
  for (const Test& t : exercise_.tests) {
    s.tests.push_back(run_test(exercise_, t, machine_, program));
    s.points += s.tests.back().points;
  }
  return s;
}

// One Grader serves the whole class, so the machine is built from the description once and then
// loaded anew for each program that assembles. Results follow the order of the submissions.
ClassResult grade_class(const Exercise& exercise, const std::string& description_name, const std::string& description,
                        const std::vector<Submission>& submissions) {
  ClassResult result;
  Grader grader(exercise, description_name, description);
  for (const Submission& s : submissions) result.students.push_back(grader.grade(s));
  return result;
}

// Stops at the first stage with something to report: problems in the exercise, then errors in the
// description. Either way it returns before any grading, with no students in the result, so
// callers should look at those two lists first.
TextGrading grade_texts(std::string_view exercise_text, const std::string& description_name,
                        const std::string& description, const std::vector<Submission>& submissions,
                        std::uint64_t largest_steps) {
  TextGrading g;
  ExerciseParse parse = parse_exercise(exercise_text);
  g.problems = std::move(parse.problems);
  g.exercise = std::move(parse.exercise);
  if (!g.problems.empty()) return g;
  if (largest_steps != 0) {
    // Writes the capped limit into each test, where it overrides the exercise's own. With a cap of
    // 5000, a test under the default 100000 gets 5000 and one with its own 200 keeps 200. A
    // largest_steps of 0 means no cap.
    for (Test& t : g.exercise.tests) t.steps = std::min(g.exercise.steps_of(t), largest_steps);
  }
  // Built after the loop above, so that it grades with the capped limits.
  Grader grader(g.exercise, description_name, description);
  g.description_errors = grader.description_errors();
  if (!g.description_errors.empty()) return g;
  for (const Submission& s : submissions) g.result.students.push_back(grader.grade(s));
  return g;
}

std::vector<std::size_t> passed_counts(const Exercise& exercise, const ClassResult& result) {
  std::vector<std::size_t> counts(exercise.tests.size(), 0);
  for (const StudentResult& s : result.students) {
    // Position i is the same test for every student. The double bound copes with a result that has
    // fewer or more entries than the exercise has tests, and a submission that failed as a whole
    // adds nothing, as its entries carry another outcome.
    for (std::size_t i = 0; i < s.tests.size() && i < counts.size(); ++i) {
      if (s.tests[i].outcome == Outcome::Passed) ++counts[i];
    }
  }
  return counts;
}

}  // namespace z7::grade
