// Fuzz target: the grader's exercise file. The input is the file's text. Parsing must
// end without a crash or a sanitizer report; a file that parses has every test named and
// its problems none; what --enunciado writes of it parses again, with the hidden tests
// gone and the others kept. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "grade/exercise.hpp"

namespace {

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_exercise: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const z7::grade::ExerciseParse p = z7::grade::parse_exercise(text);
  for (const z7::grade::ExerciseProblem& problem : p.problems) {
    require(!problem.text.empty() && problem.line >= 1, "a problem without its text or line");
  }
  if (!p.ok()) return 0;
  std::size_t visible = 0;
  for (const z7::grade::Test& t : p.exercise.tests) {
    require(!t.name.empty(), "a test without a name");
    visible += t.hidden ? 0 : 1;
  }
  const std::string published = z7::grade::published_exercise(text, p.exercise);
  const z7::grade::ExerciseParse again = z7::grade::parse_exercise(published);
  // A file whose tests are all hidden publishes one without tests, which is a problem.
  require(again.ok() || visible == 0, "the published exercise does not parse");
  if (again.ok()) {
    require(again.exercise.tests.size() == visible, "the published exercise lost or kept the wrong tests");
    for (const z7::grade::Test& t : again.exercise.tests) require(!t.hidden, "a hidden test was published");
  }
  return 0;
}
