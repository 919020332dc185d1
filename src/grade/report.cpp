// The writers of a grading's result: the teacher's report (text, CSV, JSON), a student's
// results.json for a course platform and a student's feedback. Reads the exercise and the
// result values; writes texts with "\n" line ends. What comes from a source (lint's
// messages) goes out as the tool prints text, JSON strings through json_string.
#include "grade/report.hpp"

#include "tool/charset.hpp"
#include "tool/json.hpp"

namespace z7::grade {

namespace {

using tool::json_string;
using tool::printed_text;

// Gives "7 de 10". The class summary of text_report uses it for counts of students as well as for
// points, so it adds no unit itself.
std::string points_of(std::int64_t got, std::int64_t of) { return std::to_string(got) + " de " + std::to_string(of); }

// How a student-facing text names a test: hidden ones by their number among the hidden.
std::vector<std::string> shown_names(const Exercise& exercise) {
  // One entry per test, in the exercise's order, so callers can index the result with the same i
  // as exercise.tests.
  std::vector<std::string> names;
  int hidden = 0;
  // The counter moves only on hidden tests, and before it is used, so numbers start at 1. Tests
  // soma (visible), zero (hidden), maior (visible), limite (hidden) give soma, "teste oculto 1",
  // maior, "teste oculto 2".
  for (const Test& t : exercise.tests) names.push_back(t.hidden ? "teste oculto " + std::to_string(++hidden) : t.name);
  return names;
}

// "  soma.asm:3:9: erro [105]: ..." and its help lines under it.
std::string findings_text(const StudentResult& s, std::string_view indent) {
  std::string out;
  for (const SourceFinding& f : s.findings) {
    // A column of 0 means the finding has no column, and its part is left out: "soma.asm:3: ..."
    // instead of "soma.asm:3:9: ...".
    out += std::string(indent) + s.file + ":" + std::to_string(f.line) +
           (f.column > 0 ? ":" + std::to_string(f.column) : std::string()) + ": " + printed_text(f.text) + "\n";
    // Help lines sit four spaces deeper than their finding, whatever indent the caller chose.
    for (const std::string& h : f.help) out += std::string(indent) + "    " + printed_text(h) + "\n";
  }
  return out;
}

// An array of findings, "[]" when there are none. Unlike findings_text it keeps the texts as they
// are, since json_string does the escaping, and it writes a column of 0 instead of dropping it.
std::string json_findings(const StudentResult& s) {
  std::string out = "[";
  for (std::size_t i = 0; i < s.findings.size(); ++i) {
    const SourceFinding& f = s.findings[i];
    out += (i == 0 ? "{" : ", {") + std::string("\"linha\": ") + std::to_string(f.line) +
           ", \"coluna\": " + std::to_string(f.column) + ", \"texto\": " + json_string(f.text) + ", \"ajuda\": [";
    for (std::size_t k = 0; k < f.help.size(); ++k) out += (k == 0 ? "" : ", ") + json_string(f.help[k]);
    out += "]}";
  }
  return out + "]";
}

}  // namespace

// The writers below take the title as an argument and do not read exercise.title themselves, so
// this choice has to be made before calling them.
std::string exercise_title(const Exercise& exercise, std::string_view fallback) {
  return exercise.title.empty() ? std::string(fallback) : exercise.title;
}

std::string csv_field(std::string_view text) {
  std::string out = "\"";
  // The emptiness test must come first, because front() on an empty view is undefined. Only the
  // first character decides: =1+1 becomes "'=1+1", while 1=1 gets no apostrophe.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) out += '\'';
  for (char c : text) {
    // A quote inside the field is written twice so that it does not end the field: a"b becomes
    // "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string text_report(const Exercise& exercise, std::string_view title, const ClassResult& result) {
  std::string out = "exercicio: " + std::string(title) + " (" + std::to_string(exercise.tests.size()) + " testes, " +
                    std::to_string(exercise.max_points()) + " pontos), " + std::to_string(result.students.size()) +
                    " entregas\n";
  // The longest test name in bytes, used to align both the students' tables and the summary at the
  // end.
  std::size_t width = 0;
  for (const Test& t : exercise.tests) width = std::max(width, t.name.size());
  for (const StudentResult& s : result.students) {
    out += "\n" + s.name + ": " + points_of(s.points, exercise.max_points()) + " pontos" +
           (s.file.empty() ? "" : " (" + s.file + ")") + "\n";
    // When the whole submission failed, its tests would all repeat the same outcome, so one block
    // replaces the table. Lint's findings are printed instead of the problem text when there are
    // any.
    if (s.whole != Outcome::Passed) {
      out += "  " + std::string(outcome_name(s.whole)) +
             (s.findings.empty() ? ": " + printed_text(s.problem) + "\n" : "\n" + findings_text(s, "    "));
      continue;
    }
    // Bounded by both lists, so a student holding fewer results than the exercise has tests is not
    // read past the end.
    for (std::size_t i = 0; i < exercise.tests.size() && i < s.tests.size(); ++i) {
      const Test& t = exercise.tests[i];
      const TestResult& r = s.tests[i];
      std::string cell = "  " + std::string(outcome_name(r.outcome));
      // Pads the outcome column to 19 characters, with at least one space after a longer one. "
      // passou" has 8 and grows to 19; "  resposta-errada" has 17 and grows to 19 too.
      cell.resize(std::max<std::size_t>(cell.size() + 1, 19), ' ');
      std::string name = t.name;
      name.resize(std::max(name.size(), width), ' ');
      out += cell + name + "  " + points_of(r.points, t.points) + (t.hidden ? ", oculto" : "") +
             (r.reason.empty() ? "" : ": " + printed_text(r.reason)) + "\n";
    }
  }
  out += "\nresumo (quantos passaram em cada teste):\n";
  // Indexed by test below, so it must hold one count for each test of the exercise, in order.
  const std::vector<std::size_t> passed = passed_counts(exercise, result);
  for (std::size_t i = 0; i < exercise.tests.size(); ++i) {
    std::string name = exercise.tests[i].name;
    name.resize(std::max(name.size(), width), ' ');
    out += "  " + name + "  " +
           points_of(static_cast<std::int64_t>(passed[i]), static_cast<std::int64_t>(result.students.size())) + "\n";
  }
  std::size_t full = 0;
  for (const StudentResult& s : result.students) full += s.points == exercise.max_points() ? 1 : 0;
  out += "com todos os pontos: " +
         points_of(static_cast<std::int64_t>(full), static_cast<std::int64_t>(result.students.size())) + "\n";
  return out;
}

std::string csv_report(const Exercise& exercise, const ClassResult& result) {
  std::string out =
      csv_field("aluno") + "," + csv_field("arquivo") + "," + csv_field("pontos") + "," + csv_field("maximo");
  // Three columns per test, in the order the rows below write them: points, outcome, reason. The
  // two loops have to change together.
  for (const Test& t : exercise.tests) {
    out += "," + csv_field(t.name + ": pontos") + "," + csv_field(t.name + ": resultado") + "," +
           csv_field(t.name + ": motivo");
  }
  out += "\n";
  for (const StudentResult& s : result.students) {
    // Numbers go out without quotes; only text passes through csv_field.
    out += csv_field(s.name) + "," + csv_field(s.file) + "," + std::to_string(s.points) + "," +
           std::to_string(exercise.max_points());
    // Runs over the exercise's tests, not the student's, so that every row has as many cells as
    // the header even when a student holds fewer results.
    for (std::size_t i = 0; i < exercise.tests.size(); ++i) {
      const TestResult r = i < s.tests.size() ? s.tests[i] : TestResult{};
      out += "," + std::to_string(r.points) + "," + csv_field(outcome_name(r.outcome)) + "," +
             csv_field(printed_text(r.reason));
    }
    out += "\n";
  }
  return out;
}

std::string json_report(const Exercise& exercise, std::string_view title, const ClassResult& result,
                        std::string_view similar) {
  const std::vector<std::size_t> passed = passed_counts(exercise, result);
  std::string out = "{\"exercicio\": " + json_string(title) + ", \"maximo\": " + std::to_string(exercise.max_points()) +
                    ", \"testes\": [";
  for (std::size_t i = 0; i < exercise.tests.size(); ++i) {
    const Test& t = exercise.tests[i];
    out += (i == 0 ? "{" : ", {") + std::string("\"nome\": ") + json_string(t.name) +
           ", \"pontos\": " + std::to_string(t.points) + ", \"oculto\": " + (t.hidden ? "true" : "false") +
           ", \"passaram\": " + std::to_string(passed[i]) + "}";
  }
  out += "],\n\"alunos\": [";
  for (std::size_t k = 0; k < result.students.size(); ++k) {
    const StudentResult& s = result.students[k];
    // The outcome name is placed between quotes without json_string because it is one of a fixed
    // set of plain words; names, files and reasons can hold any character and are escaped.
    out += (k == 0 ? "\n{" : ",\n{") + std::string("\"nome\": ") + json_string(s.name) +
           ", \"arquivo\": " + json_string(s.file) + ", \"pontos\": " + std::to_string(s.points) +
           ", \"resultado\": \"" + outcome_name(s.whole) + "\", \"motivo\": " + json_string(s.problem) +
           ", \"erros\": " + json_findings(s) + ", \"testes\": [";
    for (std::size_t i = 0; i < s.tests.size() && i < exercise.tests.size(); ++i) {
      const TestResult& r = s.tests[i];
      out += (i == 0 ? "{" : ", {") + std::string("\"nome\": ") + json_string(exercise.tests[i].name) +
             ", \"resultado\": \"" + outcome_name(r.outcome) + "\", \"motivo\": " + json_string(r.reason) +
             ", \"pontos\": " + std::to_string(r.points) + "}";
    }
    out += "]}";
  }
  out += "]";
  // Inserted verbatim, so it must already be valid JSON. An empty view leaves the key out, whereas
  // "[]" writes the key with an empty list.
  if (!similar.empty()) out += ",\n\"semelhantes\": " + std::string(similar);
  return out + "}\n";
}

std::string gradescope_result(const Exercise& exercise, const StudentResult& student) {
  const std::vector<std::string> names = shown_names(exercise);
  std::string output;
  // Stays empty when the tests ran. Otherwise it holds both the problem and the findings, where
  // text_report prints one or the other.
  if (student.whole != Outcome::Passed) {
    output = std::string(outcome_name(student.whole)) + ": " + printed_text(student.problem) + "\n" +
             findings_text(student, "");
  }
  std::string out = "{\"score\": " + std::to_string(student.points) +
                    ", \"max_score\": " + std::to_string(exercise.max_points()) +
                    ", \"output\": " + json_string(output) + ", \"tests\": [";
  for (std::size_t i = 0; i < exercise.tests.size() && i < student.tests.size(); ++i) {
    const Test& t = exercise.tests[i];
    const TestResult& r = student.tests[i];
    std::string text = outcome_name(r.outcome);
    // The reason carries the test's data, so a hidden test gets the general meaning of its outcome
    // instead. A passed test shows just the outcome name.
    if (r.outcome != Outcome::Passed) text += ": " + (t.hidden ? std::string(outcome_meaning(r.outcome)) : r.reason);
    // Hidden tests are marked visible too: their name and output were already replaced above, so
    // the student can see the score without the test's data. Writing t.name or r.reason here would
    // reveal it.
    out += (i == 0 ? "\n  {" : ",\n  {") + std::string("\"name\": ") + json_string(names[i]) +
           ", \"score\": " + std::to_string(r.points) + ", \"max_score\": " + std::to_string(t.points) +
           ", \"output\": " + json_string(text) + ", \"visibility\": \"visible\"}";
  }
  return out + "]}\n";
}

std::string feedback_text(const Exercise& exercise, std::string_view title, const StudentResult& student) {
  const std::vector<std::string> names = shown_names(exercise);
  std::string out = "Exercicio " + std::string(title) + ", " + student.name +
                    (student.file.empty() ? "" : " (" + student.file + ")") + "\n";
  out += "Pontos: " + points_of(student.points, exercise.max_points()) + "\n\n";
  // These three outcomes stop the whole submission, so each returns before the list of tests; any
  // other value goes on to it.
  switch (student.whole) {
    case Outcome::NotDelivered: out += "Nenhum teste rodou: " + student.problem + ".\n"; return out;
    case Outcome::NotAssembled:
      out += "Nenhum teste rodou: o fonte nao monta. Os primeiros erros, com o que escrever no lugar:\n" +
             findings_text(student, "  ") + "(t7tool lint DESCRICAO FONTE mostra todos os erros e avisos.)\n";
      return out;
    case Outcome::Rule: out += "Nenhum teste rodou: " + printed_text(student.problem) + ".\n"; return out;
    default: break;
  }
  for (std::size_t i = 0; i < exercise.tests.size() && i < student.tests.size(); ++i) {
    const Test& t = exercise.tests[i];
    const TestResult& r = student.tests[i];
    // Uses the shown name, not t.name, so the heading is fit for hidden tests as well.
    const std::string head = names[i] + " (" + points_of(r.points, t.points) + " pontos)";
    if (r.outcome == Outcome::Passed) {
      out += "passou: " + head + "\n";
    } else if (t.hidden) {
      // Leaves r.reason out on purpose, as it holds the hidden test's data; the visible case below
      // prints it on its own line.
      out += "falhou: " + head + ", " + outcome_name(r.outcome) + ": " + outcome_meaning(r.outcome) + "\n";
    } else {
      out += "falhou: " + head + ", " + outcome_name(r.outcome) + "\n  " + printed_text(r.reason) + "\n";
    }
  }
  // Looks for the first hidden test and stops there, so the note appears once however many there
  // are, and also when the student passed them all.
  for (const Test& t : exercise.tests) {
    if (!t.hidden) continue;
    out +=
        "\nUm teste oculto diz so se passou e, se falhou, de que tipo foi a falha: os dados dele nao sao "
        "mostrados.\n";
    break;
  }
  return out;
}

}  // namespace z7::grade
