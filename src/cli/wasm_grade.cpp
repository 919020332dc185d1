// The exercise in the page (built with Emscripten beside wasm_main.cpp): an exercise file
// read as t7tool corrige reads it and kept only as --enunciado writes it (no hidden test
// reaches the page's state, storage or links), and the page's program graded on its
// visible tests by grade_texts, the grader's single-threaded entry. Reads the texts the
// page hands over; each call leaves its answer in one buffer, JSON in UTF-8 (the grader's
// texts with their accents).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grade/exercise.hpp"
#include "grade/grade.hpp"
#include "tool/accents.hpp"
#include "tool/charset.hpp"
#include "tool/json.hpp"

namespace {

// The page grades after each pause: no run of a test goes past this many steps (a few tens
// of milliseconds), whatever the exercise allows.
constexpr std::uint64_t kPageSteps = 10000000;

std::string g_grade_answer;

std::string bytes_of(const char* data, int size) {
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// A text of the grader for the page: as t7tool prints it, with its accents.
std::string page_text(std::string_view text) {
  return z7::tool::json_string(z7::tool::accented(z7::tool::printed_text(text)));
}

std::string problems_json(const std::vector<z7::grade::ExerciseProblem>& problems) {
  std::string out = "[";
  for (std::size_t i = 0; i < problems.size(); ++i) {
    out += (i == 0 ? "{" : ", {") + std::string("\"line\": ") + std::to_string(problems[i].line) +
           ", \"text\": " + page_text(problems[i].text) + "}";
  }
  return out + "]";
}

// The lines of `text`, without their ends, for showing a test's lines as the exercise
// writes them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// Line `number` (from 1) without its comment and the blanks around it.
std::string_view written(const std::vector<std::string_view>& lines, std::int32_t number) {
  if (number < 1 || static_cast<std::size_t>(number) > lines.size()) return {};
  std::string_view line = lines[static_cast<std::size_t>(number) - 1];
  line = line.substr(0, line.find(';'));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

// The written lines of the given numbers, in the file's order, as a JSON array.
std::string lines_json(const std::vector<std::string_view>& lines, std::vector<std::int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  std::string out = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    out += (i == 0 ? "" : ", ") + z7::tool::json_string(written(lines, numbers[i]));
  }
  return out + "]";
}

template <typename Items>
void add_lines(std::vector<std::int32_t>& out, const Items& items) {
  for (const auto& item : items) out.push_back(item.line);
}

// A test as the page shows it: its name, its points, what its run starts with and what it
// expects, each as its line of the exercise.
std::string test_json(const z7::grade::Test& t, const std::vector<std::string_view>& lines) {
  std::vector<std::int32_t> given;
  add_lines(given, t.memory);
  add_lines(given, t.registers);
  add_lines(given, t.inputs);
  std::vector<std::int32_t> expected;
  add_lines(expected, t.outputs);
  add_lines(expected, t.expected_memory);
  add_lines(expected, t.expected_registers);
  return "\"name\": " + z7::tool::json_string(t.name) + ", \"line\": " + std::to_string(t.line) +
         ", \"points\": " + std::to_string(t.points) + ", \"given\": " + lines_json(lines, std::move(given)) +
         ", \"expected\": " + lines_json(lines, std::move(expected));
}

}  // namespace

extern "C" {

// Reads an exercise file: {"problems": [{line, text}], "published": the text without its
// hidden tests, "hidden": how many it dropped, "title"}. Returns how many problems it has
// (the published text is then the text as given, for the page to show the problems on).
EMSCRIPTEN_KEEPALIVE int z7_exercise_read(const char* text, int size) {
  const std::string exercise = bytes_of(text, size);
  const z7::grade::ExerciseParse parse = z7::grade::parse_exercise(exercise);
  std::size_t hidden = 0;
  for (const z7::grade::Test& t : parse.exercise.tests) hidden += t.hidden ? 1 : 0;
  const std::string published = parse.ok() ? z7::grade::published_exercise(exercise, parse.exercise) : std::string();
  g_grade_answer = "{\"problems\": " + problems_json(parse.problems) +
                   ", \"published\": " + z7::tool::json_string(published) + ", \"hidden\": " + std::to_string(hidden) +
                   ", \"title\": " + z7::tool::json_string(parse.exercise.title) + "}";
  return static_cast<int>(parse.problems.size());
}

// Grades the source on the visible tests of the exercise (its hidden ones are dropped
// first), with the description the page holds: {"problems", "descriptionErrors", "points",
// "max", "whole": the outcome of the whole submission, "problem": its reason, "findings":
// the first erros when it does not assemble, "tests": [{name, line, points, given,
// expected, outcome, passed, got, reason, steps: the limit the page used, limit: the
// exercise's}]}. Returns 0 when it was graded.
EMSCRIPTEN_KEEPALIVE int z7_exercise_grade(const char* exercise_text, int exercise_size, const char* description,
                                           int description_size, const char* description_name, const char* source,
                                           int source_size, const char* source_name) {
  const std::string full = bytes_of(exercise_text, exercise_size);
  const z7::grade::ExerciseParse parse = z7::grade::parse_exercise(full);
  if (!parse.ok()) {
    g_grade_answer = "{\"problems\": " + problems_json(parse.problems) + "}";
    return 1;
  }
  const std::string visible = z7::grade::published_exercise(full, parse.exercise);
  std::vector<std::uint64_t> limits;  // of the visible tests, as the exercise states them
  for (const z7::grade::Test& t : parse.exercise.tests) {
    if (!t.hidden) limits.push_back(parse.exercise.steps_of(t));
  }
  z7::grade::Submission submission{
      .name = "", .file = source_name, .source = bytes_of(source, source_size), .missing = ""};
  const z7::grade::TextGrading g = z7::grade::grade_texts(
      visible, description_name, bytes_of(description, description_size), {submission}, kPageSteps);
  g_grade_answer = "{\"problems\": " + problems_json(g.problems) + ", \"descriptionErrors\": [";
  for (std::size_t i = 0; i < g.description_errors.size(); ++i) {
    g_grade_answer += (i == 0 ? "" : ", ") + page_text(g.description_errors[i]);
  }
  g_grade_answer += "]";
  if (g.result.students.empty()) {
    g_grade_answer += "}";
    return 1;
  }
  const z7::grade::StudentResult& s = g.result.students.front();
  g_grade_answer += ", \"points\": " + std::to_string(s.points) +
                    ", \"max\": " + std::to_string(g.exercise.max_points()) + ", \"whole\": \"" +
                    z7::grade::outcome_name(s.whole) + "\", \"problem\": " + page_text(s.problem) + ", \"findings\": [";
  for (std::size_t i = 0; i < s.findings.size(); ++i) {
    const z7::grade::SourceFinding& f = s.findings[i];
    g_grade_answer += (i == 0 ? "{" : ", {") + std::string("\"line\": ") + std::to_string(f.line) +
                      ", \"column\": " + std::to_string(f.column) + ", \"text\": " + page_text(f.text) + "}";
  }
  g_grade_answer += "], \"tests\": [";
  const std::vector<std::string_view> lines = lines_of(visible);
  for (std::size_t i = 0; i < g.exercise.tests.size(); ++i) {
    const z7::grade::Test& t = g.exercise.tests[i];
    g_grade_answer += (i == 0 ? "{" : ", {") + test_json(t, lines) +
                      ", \"steps\": " + std::to_string(g.exercise.steps_of(t)) +
                      ", \"limit\": " + std::to_string(i < limits.size() ? limits[i] : g.exercise.steps_of(t));
    if (i < s.tests.size()) {
      const z7::grade::TestResult& r = s.tests[i];
      g_grade_answer += std::string(", \"outcome\": \"") + z7::grade::outcome_name(r.outcome) +
                        "\", \"passed\": " + (r.outcome == z7::grade::Outcome::Passed ? "true" : "false") +
                        ", \"got\": " + std::to_string(r.points) + ", \"reason\": " + page_text(r.reason);
    }
    g_grade_answer += "}";
  }
  g_grade_answer += "]}";
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* z7_grade_answer_data() { return g_grade_answer.data(); }
EMSCRIPTEN_KEEPALIVE int z7_grade_answer_size() { return static_cast<int>(g_grade_answer.size()); }

}  // extern "C"
