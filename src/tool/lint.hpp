// t7tool lint: every error of a source and the silent traps, in one run, writing no file.
// The core's passes run under a reporter that records and continues; what they report,
// the image's check of its code words and the traps are turned into findings, each at its
// line and column, with notes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/command_line.hpp"
#include "tool/findings.hpp"

namespace z7::tool {

// The findings of a source, in line order, by column within a line, erro before aviso; a
// column counts the characters of the line as read (code points of a line that is valid
// UTF-8, else bytes; a tab is one), and so do a finding's end column (past its token, or
// past the slip that causes an erro) and those of its fixes. The avisos named in
// `ignored`, and those that a comment "; lint: ignora ID" silences on its line or
// "; lint: ignora-arquivo ID" in the file, are left out.
std::vector<Finding> lint_program(const std::string& description_name, const std::string& description,
                                  const std::string& source_name, const std::string& source,
                                  const std::vector<std::string>& ignored = {});

// A file that cannot be opened ("abertura") or read ("leitura"), at FILE:1:1.
Finding file_finding(const std::string& file, bool opened);

// The bytes of a file that lint reads, or nothing after its finding went to `failures`
// (a file that does not open, "abertura", or does not read, "leitura").
std::optional<std::string> lint_input(Run& run, const std::string& name, std::vector<Finding>& failures);

// A finding as the JSON object of --json.
std::string json_finding(const Finding& f);

struct LintFormat {
  bool json = false;
  bool brief = false;
  bool colour = false;    // the text form with the colours of a terminal
  bool one_line = false;  // each finding on one line, its notes and ajuda after " | "
};

// The values of --cor: always, never, or when standard output is a terminal and NO_COLOR
// is not set (or empty).
inline constexpr std::array<std::string_view, 3> kLintColourNames = {"sempre", "nunca", "auto"};

// The findings as lines ending in "\n": the text form with its summary line (its text in
// UTF-8 where the tool prints UTF-8), or one JSON object a line.
std::string format_lint(const std::vector<Finding>& findings, LintFormat format);

// An aviso: its id and the line that lint's help and the guide give it.
struct LintWarning {
  std::string_view id;
  std::string_view summary;
};

// The avisos, in the order of the guide (from the table of lint.cpp, beside the check of
// each), made at the first call: nothing of t7tool is allocated before main, where memory
// that runs out could not be reported.
const std::vector<LintWarning>& lint_warnings();

// The list of the avisos in lint's help: "Avisos:", then a line each with its id and its
// summary. Read from the table itself, so that it may be called at any time.
std::string lint_warning_list();

// t7tool lint DESCRIPTION SOURCE [--json] [--breve] [--uma-linha] [--cor QUANDO]
// [--ignora ID[,ID...]]:
// the findings on standard output; status 1 when one is an erro.
int run_lint(Run& run, const Args& args);

}  // namespace z7::tool
