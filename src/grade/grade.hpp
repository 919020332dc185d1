// The grading of submissions against an exercise: each one assembled in memory, its rules
// checked on the source, and each test run on the simulator from its presets to a stop,
// then its expectations compared. Texts in, result values out: no file is read or written
// and nothing here starts a thread, so the page's WebAssembly calls the same entry
// (grade_class) that t7tool corrige calls from each of its workers (a Grader each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grade/exercise.hpp"
#include "sim/simulator.hpp"

namespace z7::grade {

// What came of a test. Passed, or why not: the submission holds no source (NotDelivered),
// it does not assemble (NotAssembled), it lacks a label the test writes or reads
// (Contract), the run stopped as it should but with another result (WrongAnswer), it did
// not stop within the step limit (NoStop), it stopped elsewhere than it should (WrongStop:
// a word no instruction decodes, IN without input, an instruction with no effect stated),
// or the source breaks a rule of the exercise (Rule).
enum class Outcome : std::uint8_t {
  Passed,
  NotDelivered,
  NotAssembled,
  Contract,
  WrongAnswer,
  NoStop,
  WrongStop,
  Rule
};

// "passou", "nao-entregue", "nao-monta", "contrato", "resposta-errada", "nao-parou",
// "parou-errado", "regra".
const char* outcome_name(Outcome outcome);
// What the outcome means, in a sentence without any test's data, for a hidden test's
// feedback.
const char* outcome_meaning(Outcome outcome);

// An erro of the assembly, as lint gives it: its place, its text and what to write.
struct SourceFinding {
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::string text;               // "erro [105]: ..."
  std::vector<std::string> help;  // the notes and ajuda lines, in order
};

struct TestResult {
  Outcome outcome = Outcome::Passed;
  std::string reason;  // for the teacher: the first difference, with the test's data
  std::int64_t points = 0;
};

// The largest source graded: a program of the image's 128 words is a few kilobytes.
inline constexpr std::size_t kLargestSource = 1 << 20;

// One student's work: a name and the source, if one was found.
struct Submission {
  std::string name;
  std::string file;                   // the source's file name, or "" when none
  std::optional<std::string> source;  // nothing: not delivered
  std::string missing;                // then why (no source, several and none named)
};

struct StudentResult {
  std::string name;
  std::string file;
  // NotDelivered, NotAssembled or Rule when the whole submission failed (every test has
  // that outcome), else Passed.
  Outcome whole = Outcome::Passed;
  std::string problem;                  // its reason
  std::vector<SourceFinding> findings;  // NotAssembled: lint's first erros
  std::vector<TestResult> tests;        // in the exercise's order
  std::int64_t points = 0;
};

struct ClassResult {
  std::vector<StudentResult> students;  // in the order of the submissions
};

// Which of the source files of a submission folder is its source: the only one, or the one
// the exercise names (`fonte:`, its letters in any case). Its index, or nothing with the
// reason in `missing`.
std::optional<std::size_t> choose_source(const Exercise& exercise, const std::vector<std::string>& files,
                                         std::string& missing);

// Whether a file name is a source's: it ends in ".asm", in any case.
bool is_source_name(std::string_view name);

// Grades one submission after another on one machine of the description. Not to be
// shared between threads: t7tool makes one a worker.
class Grader {
 public:
  // `description_name` names the description in lint's findings.
  Grader(const Exercise& exercise, std::string description_name, std::string description);

  // The errors of the description's effect lines, "LINHA: texto"; grading needs none.
  std::vector<std::string> description_errors() const;

  StudentResult grade(const Submission& submission);

 private:
  const Exercise& exercise_;
  std::string description_name_;
  std::string description_;
  sim::Machine machine_;
};

// Grades every submission in order, with one Grader: the single-threaded entry.
ClassResult grade_class(const Exercise& exercise, const std::string& description_name, const std::string& description,
                        const std::vector<Submission>& submissions);

// The whole grading from texts, as the page calls it: the exercise's text parsed (its
// problems, and nothing graded, when it has any), the description's effect lines checked
// (their errors, and nothing graded), then every submission graded in order. A
// `largest_steps` other than 0 bounds each test's step limit (the page's, so that a
// pause's grading stays short); the exercise of the result holds the limits used.
struct TextGrading {
  std::vector<ExerciseProblem> problems;
  std::vector<std::string> description_errors;
  Exercise exercise;
  ClassResult result;
};
TextGrading grade_texts(std::string_view exercise_text, const std::string& description_name,
                        const std::string& description, const std::vector<Submission>& submissions,
                        std::uint64_t largest_steps = 0);

// For each test, how many students passed it.
std::vector<std::size_t> passed_counts(const Exercise& exercise, const ClassResult& result);

}  // namespace z7::grade
