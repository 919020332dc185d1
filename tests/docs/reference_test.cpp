// The reference of t7tool (docs/t7tool.md) and its manual page (man/t7tool.1) against the
// program itself: every command that "t7tool --help" lists has its usage line, as
// "t7tool COMMAND --help" prints it, as a heading of the reference and as a line of the
// manual page's synopsis, and neither document gives a usage line the program does not.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace {

const std::string kReference = "docs/t7tool.md";
const std::string kManual = "man/t7tool.1";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A line of the manual page as it reads on the terminal: font changes dropped, "\-" a
// hyphen-minus, "\&" nothing.
std::string as_read(const std::string& roff) {
  std::string out;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    const bool escape = roff[i] == '\\' && i + 1 < roff.size();
    if (escape && roff[i + 1] == 'f' && i + 2 < roff.size()) {
      i += 2;  // the font's one letter
    } else if (escape && roff[i + 1] == '-') {
      out += '-';
      ++i;
    } else if (escape && roff[i + 1] == '&') {
      ++i;
    } else {
      out += roff[i];
    }
  }
  return out;
}

// The lines of the manual page's SYNOPSIS section, as they read.
std::vector<std::string> synopsis_of(const std::string& manual) {
  std::vector<std::string> synopsis;
  bool inside = false;
  for (const std::string& line : lines_of(manual)) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH SYNOPSIS";
    } else if (inside && line.rfind('.', 0) != 0) {
      synopsis.push_back(as_read(line));
    }
  }
  return synopsis;
}

// What the program says of itself: the usage line of each command it lists, and the
// forms of the whole program that its help quotes ("t7tool COMANDO --help").
struct ToolUsage {
  std::vector<std::string> command_lines;
  std::set<std::string> all_lines;
};

ToolUsage usage_of_the_tool() {
  ToolUsage usage;
  const t7test::ProgramRun help = t7test::run_t7tool({"--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  for (const std::string& line : lines_of(help.out)) {
    // A command opens its line of the list, two spaces in.
    if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ') {
      const std::string command = line.substr(2, line.find(' ', 2) - 2);
      const t7test::ProgramRun run = t7test::run_t7tool({command, "--help"});
      const std::vector<std::string> text = lines_of(run.out);
      const std::string prefix = "uso: t7tool " + command + " ";
      if (run.status != 0 || text.empty() || text[0].rfind(prefix, 0) != 0) {
        ADD_FAILURE() << "t7tool " << command << " --help prints no usage line: " << run.out << run.err;
        continue;
      }
      usage.command_lines.push_back(text[0].substr(5));
    }
    for (std::size_t at = line.find("\"t7tool "); at != std::string::npos; at = line.find("\"t7tool ", at + 1)) {
      const std::size_t end = line.find('"', at + 1);
      if (end != std::string::npos) usage.all_lines.insert(line.substr(at + 1, end - at - 1));
    }
  }
  usage.all_lines.insert(usage.command_lines.begin(), usage.command_lines.end());
  return usage;
}

TEST(ToolReference, EveryUsageLineStandsInTheReferenceAndTheManualPage) {
  const ToolUsage usage = usage_of_the_tool();
  ASSERT_FALSE(usage.command_lines.empty()) << "t7tool --help lists no command";
  const std::vector<std::string> reference =
      lines_of(z7test::read_bytes(t7test::project_file(kReference)).value_or(""));
  const std::vector<std::string> synopsis = synopsis_of(z7test::read_bytes(t7test::project_file(kManual)).value_or(""));
  const std::set<std::string> headings(reference.begin(), reference.end());
  const std::set<std::string> synopsis_lines(synopsis.begin(), synopsis.end());
  for (const std::string& line : usage.command_lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(headings.count("### `" + line + "`")) << kReference << " has no heading ### `" << line << "`";
    EXPECT_TRUE(synopsis_lines.count(line)) << kManual << " has no synopsis line " << line;
  }
}

TEST(ToolReference, TheDocumentsGiveNoUsageLineTheToolLacks) {
  const ToolUsage usage = usage_of_the_tool();
  for (const std::string& line : lines_of(z7test::read_bytes(t7test::project_file(kReference)).value_or(""))) {
    if (line.rfind("### `t7tool ", 0) != 0 || line.back() != '`') continue;
    const std::string form = line.substr(5, line.size() - 6);
    EXPECT_TRUE(usage.all_lines.count(form)) << kReference << ": " << line;
  }
  for (const std::string& line : synopsis_of(z7test::read_bytes(t7test::project_file(kManual)).value_or(""))) {
    EXPECT_TRUE(usage.all_lines.count(line)) << kManual << " SYNOPSIS: " << line;
  }
}

// Runs of blanks and line ends made one space, a text of roff as it reads.
std::string one_line(const std::string& text) {
  std::string out;
  for (const std::string& line : lines_of(text)) {
    for (char c : as_read(line) + " ") {
      if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += c;
    }
  }
  return out;
}

// The exit statuses of run, which its help ends with ("Saida: 0 hlt, ..."), stand in the
// reference and the manual page as the help gives them.
TEST(ToolReference, RunsExitStatusesStandInTheReferenceAndTheManualPage) {
  const t7test::ProgramRun help = t7test::run_t7tool({"run", "--help"});
  const std::size_t at = help.out.find("Saida: ");
  ASSERT_NE(at, std::string::npos) << help.out;
  std::string statuses = one_line(help.out.substr(at));
  while (!statuses.empty() && statuses.back() == ' ') statuses.pop_back();
  for (const char* sought : {"passos", "entrada", "invalida", "sem-efeito", "fim-da-imagem", "montagem"}) {
    EXPECT_NE(statuses.find(sought), std::string::npos) << sought;
  }
  for (const std::string& file : {kReference, kManual}) {
    SCOPED_TRACE(file);
    const std::string text = one_line(z7test::read_bytes(t7test::project_file(file)).value_or(""));
    EXPECT_NE(text.find(statuses), std::string::npos) << statuses;
  }
}

TEST(ToolReference, ManualLinesReadAsOnTheTerminal) {
  struct Case {
    const char* roff;
    const char* read;
  };
  const Case cases[] = {
      {R"(\fBt7tool image \-\-format\fR \fIFORMATO ARQUIVO.hex\fR [\fB\-o\fR \fISAIDA\fR])",
       "t7tool image --format FORMATO ARQUIVO.hex [-o SAIDA]"},
      {R"(\fBt7tool lint\fP \&[x])", "t7tool lint [x]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roff);
    EXPECT_EQ(as_read(c.roff), c.read);
  }
  EXPECT_EQ(synopsis_of(".TH X 1\n.SH NAME\nx\n.SH SYNOPSIS\n.nf\n\\fBx\\fR \\-y\n.fi\n.SH DESCRIPTION\nz\n"),
            std::vector<std::string>{"x -y"});
}

}  // namespace
