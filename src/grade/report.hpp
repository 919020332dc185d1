// The written forms of a class's grading: the teacher's report as text, CSV or JSON, the
// results.json of a course platform's autograder for one student, and the feedback a
// student gets. Each is a text with "\n" line ends, built from the result values alone.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "grade/exercise.hpp"
#include "grade/grade.hpp"

namespace z7::grade {

enum class ReportFormat : std::uint8_t { Text, Csv, Json, Gradescope };

// The names of --formato, in the order of ReportFormat.
inline constexpr std::array<std::string_view, 4> kReportFormatNames = {"texto", "csv", "json", "gradescope"};

// The name a report gives the exercise: its "exercicio:" line, else `fallback` (the file's).
std::string exercise_title(const Exercise& exercise, std::string_view fallback);

// Each student's points, each test's outcome and reason, and the class's summary.
std::string text_report(const Exercise& exercise, std::string_view title, const ClassResult& result);
// A header row, then a row a student: the name, the file, the points, the maximum, and
// for each test its points, outcome and reason. Every text field is quoted, and one that
// a spreadsheet would read as a formula is made inert with a leading "'".
std::string csv_report(const Exercise& exercise, const ClassResult& result);
// One JSON object: the exercise, its tests with how many passed, and every student.
// `similar` is the JSON array of --semelhantes, or "" for none.
std::string json_report(const Exercise& exercise, std::string_view title, const ClassResult& result,
                        std::string_view similar = {});
// results.json of one student: score, max_score, output, and the tests with name, score,
// max_score, output and visibility. A hidden test has the student's view: its number
// among the hidden ones for a name and its outcome's kind for output.
std::string gradescope_result(const Exercise& exercise, const StudentResult& student);
// What a student gets back, in Portuguese: what passed, what failed and why, lint's ajuda
// where it did not assemble; of a hidden test only that it failed and the kind.
std::string feedback_text(const Exercise& exercise, std::string_view title, const StudentResult& student);

// A text field of CSV: quoted, its quotes doubled, and inert when it begins with "=",
// "+", "-", "@", a tab or a carriage return.
std::string csv_field(std::string_view text);

}  // namespace z7::grade
