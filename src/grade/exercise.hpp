// An exercise for the grader, as a teacher writes it: a plain line format, one keyword a
// line ("chave: valor"), ";" comments, the exercise's own lines first (the description,
// the step limit, the source's name, the rules) and then its tests, each opened by
// "teste: NOME". docs/corrigir.md is its manual. The parser reads the text alone (no file,
// no description) and gives each problem with its line and what to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z7::grade {

// Where words go or are read: a label of the program or an address.
struct Target {
  std::string label;  // as written; empty for an address
  std::uint16_t address = 0;
  std::string text() const;  // the label, or the address as "0100H"
};

// Words in memory from a target on, at the start of a run or at its end.
struct MemoryWords {
  Target target;
  std::vector<std::uint16_t> words;
  std::int32_t line = 0;
};

struct RegisterWord {
  int reg = 0;
  std::uint16_t word = 0;
  std::int32_t line = 0;
};

struct PortWords {
  int port = 0;
  std::vector<std::uint16_t> words;
  bool last_only = false;  // espera-ultima: the last word the port received
  std::int32_t line = 0;
};

// How a test's run must end. Halt: at HLT. Input: at HLT, or at an IN that finds no
// input left (a program that reads until its input runs out). Steps: at HLT, or cut by
// the step limit (a program that never stops by itself).
enum class EndKind : std::uint8_t { Halt, Input, Steps };

struct Test {
  std::string name;
  std::int32_t line = 0;         // of its "teste:" line
  std::int32_t block_start = 0;  // the first line of its block: the comments just above that line
  std::int64_t points = 1;
  bool hidden = false;
  std::optional<std::uint64_t> steps;  // its own limit, over the exercise's
  EndKind end = EndKind::Halt;
  // What the run starts with.
  std::vector<MemoryWords> memory;
  std::vector<RegisterWord> registers;
  std::vector<PortWords> inputs;
  // What must hold at the end.
  std::vector<PortWords> outputs;
  std::vector<MemoryWords> expected_memory;
  std::vector<RegisterWord> expected_registers;
};

// A rule of the whole exercise, checked on the source.
enum class RuleKind : std::uint8_t {
  Uses,       // usa MNEMONICO: the instruction appears in the code
  Avoids,     // nao-usa MNEMONICO: it does not
  FitsImage,  // cabe-na-imagem: every code word within the 128 words of the image
  MostWords,  // no-maximo N palavras: at most N code words
};

struct Rule {
  RuleKind kind = RuleKind::FitsImage;
  std::string mnemonic;  // Uses, Avoids: in upper case
  std::int64_t words = 0;
  std::int32_t line = 0;
  std::string text() const;  // as the exercise writes it: "usa JSRD", "no-maximo 20 palavras"
};

inline constexpr std::uint64_t kDefaultSteps = 100000;
inline constexpr std::uint64_t kMaxSteps = 1000000000;

struct Exercise {
  std::string title;        // exercicio: ..., or empty
  std::string description;  // the description's file, as written (relative to the exercise's folder)
  std::int32_t description_line = 0;
  std::uint64_t steps = kDefaultSteps;
  std::string source;  // fonte: the file a submission folder's source is, or empty
  std::vector<Rule> rules;
  std::vector<Test> tests;

  std::int64_t max_points() const;
  std::uint64_t steps_of(const Test& t) const { return t.steps.value_or(steps); }
};

struct ExerciseProblem {
  std::int32_t line = 0;
  std::string text;  // what is wrong and what to write, plain ASCII
};

struct ExerciseParse {
  Exercise exercise;
  std::vector<ExerciseProblem> problems;  // in line order; the exercise is unusable when any
  bool ok() const { return problems.empty(); }
};

ExerciseParse parse_exercise(std::string_view text);

// The exercise's text without its hidden tests, for the students: every line kept as it
// is written but those of a hidden test's block (from the comments and blank lines just
// above its "teste:" line to the next test's). Needs the parse of the same text.
std::string published_exercise(std::string_view text, const Exercise& exercise);

// The keywords of the format, in the order of the manual.
std::vector<std::string_view> exercise_keywords();

}  // namespace z7::grade
