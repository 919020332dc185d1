// t7tool lint: the student programs of tests/lint/ against the findings marked on their
// lines ("; espera: erro [112]", "; espera: aviso [valor-de-rotulo] col 9", and with the
// text an ajuda of the finding names: '; espera: erro [112] ajuda "#10"'), none missing
// and none more; the agreement with the assembler over the fuzz corpora, the golden
// cases, the examples and generated programs; and the output format on the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/numbers.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "isa/load_instruction_set.hpp"
#include "output/writers.hpp"
#include "passes/passes.hpp"
#include "tool/charset.hpp"
#include "tool/lint.hpp"
#include "tool_test.hpp"

namespace z7::tool {
namespace {

namespace fs = std::filesystem;

// A path that cannot be read comes back as empty text instead of failing here, so the tests that
// loop over files also check that they found something to compare.
std::string read(const fs::path& p) { return z7test::read_bytes(p).value_or(""); }

// ---- the student folder ----

struct Mark {
  std::int32_t line = 0;
  std::string kind;         // "erro [112]" or "aviso [valor-de-rotulo]"
  std::int32_t column = 0;  // 0: any
  std::string help;         // a text that one of its ajuda lines holds; empty: any
};

std::vector<Mark> marks_of(const std::string& source) {
  static const std::regex kMark(R"re(espera: (erro|aviso) \[([^\]]+)\]( col ([0-9]+))?( ajuda "([^"]*)")?)re");
  std::vector<Mark> marks;
  std::istringstream in(source);
  std::string line;
  for (std::int32_t n = 1; std::getline(in, line); ++n) {
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kMark); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      marks.push_back(
          Mark{n, m[1].str() + " [" + m[2].str() + "]", m[4].matched ? std::stoi(m[4].str()) : 0, m[6].str()});
    }
  }
  return marks;
}

// The description a program names in "; descricao: FILE" (beside it), else the bundled one.
fs::path description_of(const fs::path& program, const std::string& source) {
  // The name runs up to the first white space, so it cannot contain blanks; only the first such
  // comment in the program counts.
  static const std::regex kDescription(R"(; descricao: (\S+))");
  std::smatch m;
  if (std::regex_search(source, m, kDescription)) return program.parent_path() / m[1].str();
  return t7test::project_file("examples/z7.isa");
}

// The folder also holds descriptions such as professor.isa, so only the .asm files are taken.
// Directory order is unspecified, and the sort makes the tests visit the programs in the same
// order everywhere.
std::vector<fs::path> student_programs() {
  std::vector<fs::path> programs;
  for (const auto& e : fs::directory_iterator(t7test::project_file("tests/lint"))) {
    if (e.path().extension() == ".asm") programs.push_back(e.path());
  }
  std::sort(programs.begin(), programs.end());
  return programs;
}

std::string kind_of(const Finding& f) { return joined({severity_name(f.severity), " [", f.code, "]"}); }

bool helps_with(const Finding& f, const std::string& text) {
  return text.empty() || std::any_of(f.help.begin(), f.help.end(),
                                     [&](const Help& h) { return h.text.find(text) != std::string::npos; });
}

TEST(LintStudentFolder, EachProgramGetsExactlyTheFindingsMarkedOnItsLines) {
  std::vector<fs::path> programs = student_programs();
  ASSERT_FALSE(programs.empty());
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    const std::string source = read(program);
    const fs::path isa = description_of(program, source);
    std::vector<Finding> found = lint_program(isa.filename().string(), read(isa), "p.asm", source);
    std::vector<Mark> expected = marks_of(source);
    std::vector<bool> used(found.size(), false);
    for (const Mark& m : expected) {
      bool matched = false;
      for (std::size_t i = 0; i < found.size() && !matched; ++i) {
        if (used[i] || found[i].line != m.line || kind_of(found[i]) != m.kind) continue;
        if (m.column != 0 && found[i].column != m.column) continue;
        if (!helps_with(found[i], m.help)) continue;
        used[i] = matched = true;
      }
      std::string helps;
      for (const Finding& f : found) {
        if (f.line == m.line) {
          for (const Help& h : f.help) helps += "\n  ajuda: " + h.text;
        }
      }
      EXPECT_TRUE(matched) << "missing: line " << m.line << " " << m.kind
                           << (m.column != 0 ? " col " + std::to_string(m.column) : std::string())
                           << (m.help.empty() ? std::string() : " ajuda \"" + m.help + "\"") << helps;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_TRUE(used[i]) << "not marked: line " << found[i].line << " col " << found[i].column << " "
                           << kind_of(found[i]) << ": " << found[i].message;
    }
  }
}

TEST(LintStudentFolder, CoversEveryAvisoAndEveryErrorASourceCanCause) {
  std::set<std::string> marked;
  for (const fs::path& program : student_programs()) {
    for (const Mark& m : marks_of(read(program))) marked.insert(m.kind);
  }
  for (const LintWarning& w : lint_warnings()) {
    EXPECT_EQ(marked.count(joined({"aviso [", w.id, "]"})), 1u) << w.id;
  }
  // Every code of the error table, but 118, which no stage raises.
  std::vector<int> codes;
#define Z7_LINT_CODE(name, number, console_first, console_second, status) codes.push_back(number);
  Z7_ERROR_TABLE(Z7_LINT_CODE)
#undef Z7_LINT_CODE
  for (int code : codes) {
    if (code == ERR_BAD_CONSTANT) continue;
    EXPECT_EQ(marked.count("erro [" + std::to_string(code) + "]"), 1u) << code;
  }
}

// The byte where character `column` (from 1) of `line` begins, as lint counts them.
std::size_t byte_of_column(std::string_view line, std::int32_t column) {
  if (!is_utf8(line)) return static_cast<std::size_t>(column - 1);
  std::size_t i = 0;
  for (std::int32_t c = 1; c < column && i < line.size(); ++c) {
    ++i;
    while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

// `source` with the fixes made, from the last to the first of each line.
std::string with_fixes(const std::string& source, std::vector<Fix> fixes) {
  std::vector<std::string> lines;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(fixes.begin(), fixes.end(),
            [](const Fix& a, const Fix& b) { return a.line != b.line ? a.line < b.line : a.column > b.column; });
  for (const Fix& fix : fixes) {
    std::string& line = lines.at(static_cast<std::size_t>(fix.line - 1));
    const std::size_t from = byte_of_column(line, fix.column);
    line.replace(from, byte_of_column(line, fix.end_column) - from, fix.text);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// A finding whose every ajuda line is a fix is gone once its fixes are made: no finding
// of its kind stands on its line after them (an ajuda that is no fix, such as the form
// of an instruction, says that the line needs more than the fixes).
TEST(LintStudentFolder, AFindingWhoseAjudaIsAllFixesIsGoneOnceTheyAreMade) {
  std::size_t tried = 0;
  for (const fs::path& program : student_programs()) {
    const std::string source = read(program);
    const std::string isa = read(description_of(program, source));
    for (const Finding& f : lint_program("d.isa", isa, "p.asm", source)) {
      std::vector<Fix> fixes;
      bool all_fixes = !f.help.empty();
      for (const Help& h : f.help) {
        all_fixes = all_fixes && !h.fixes.empty();
        fixes.insert(fixes.end(), h.fixes.begin(), h.fixes.end());
      }
      if (!all_fixes) continue;
      ++tried;
      SCOPED_TRACE(program.filename().string() + ":" + std::to_string(f.line) + " " + kind_of(f));
      for (const Finding& after : lint_program("d.isa", isa, "p.asm", with_fixes(source, fixes))) {
        EXPECT_FALSE(after.line == f.line && kind_of(after) == kind_of(f)) << after.message;
      }
    }
  }
  EXPECT_GT(tried, 20u);
}

// ---- agreement with the assembler ----

// What z7ari reports for a source: the first error (its code and line; for a code word
// that the image refuses, the line of that word instead of 0), or nothing.
struct FirstError {
  int code = 0;
  std::int32_t line = 0;
};

// Runs the assembler's passes in process and then writes the image to memory, because a source can
// pass all the passes and still be refused when its words are written as hex records.
std::optional<FirstError> assembler_error(const std::string& description, const std::string& source) {
  InstrList instr_list;
  load_instruction_set_text(instr_list, description);
  Assembly run;
  TextOut console;
  Reporter rep(console);
  run_passes(instr_list, SourceInput::text(source), run, rep);
  if (!rep.failed()) {
    TextOut image;
    write_hex_records(image, run.code_lines, rep);
    if (rep.failed()) {
      // Looks for the first word that is not four hexadecimal digits to learn its source line.
      // Since k counts from 0, the loop stops before looking at the word of index kImageWords,
      // which lies outside the image. If no such word turns up, the report itself is used below.
      std::size_t k = 0;
      for (const SourceLine& l : run.code_lines) {
        if (k++ == kImageWords) break;
        if (!(l.code.size() == 4 && is_hex_text(l.code))) return FirstError{ERR_NOT_HEX, l.line_number};
      }
    }
  }
  if (!rep.failed() || rep.reports().empty()) return std::nullopt;
  const Report& r = rep.reports().back();
  return FirstError{r.code, r.line};
}

// On every input where the assembler succeeds lint reports no erro; where it stops with
// CODE at line L, lint reports erro [CODE] at line L.
void expect_agreement(const std::string& description, const std::string& source, const std::string& what) {
  std::optional<FirstError> first = assembler_error(description, source);
  std::vector<Finding> found = lint_program("d.isa", description, "s.asm", source);
  if (!first) {
    for (const Finding& f : found) {
      EXPECT_NE(f.severity, Severity::Error)
          << what << ": z7ari succeeds, lint says line " << f.line << " " << kind_of(f) << " " << f.message;
    }
    return;
  }
  bool agreed = false;
  for (const Finding& f : found) {
    agreed =
        agreed || (f.severity == Severity::Error && f.code == std::to_string(first->code) && f.line == first->line);
  }
  EXPECT_TRUE(agreed) << what << ": z7ari stops with " << first->code << " at line " << first->line;
}

// Each corpus varies a different side: sources run against the bundled description, descriptions
// run against tabela.asm, and the third corpus holds both halves in one file.
TEST(LintAgreesWithTheAssembler, OnTheFuzzCorpora) {
  const std::string bundled = t7test::bundled_isa();
  const std::string tabela = read(t7test::project_file("examples/tabela.asm"));
  for (const auto& e : fs::directory_iterator(t7test::project_file("fuzz/corpus/source"))) {
    expect_agreement(bundled, read(e.path()), e.path().string());
  }
  for (const auto& e : fs::directory_iterator(t7test::project_file("fuzz/corpus/description"))) {
    expect_agreement(read(e.path()), tabela, e.path().string());
  }
  constexpr std::string_view kMarker = "\n%%SOURCE%%\n";
  for (const auto& e : fs::directory_iterator(t7test::project_file("fuzz/corpus/both"))) {
    const std::string input = read(e.path());
    // Input without the marker is taken whole as the description, with an empty source.
    std::string description = input;
    std::string source;
    if (std::size_t at = input.find(kMarker); at != std::string::npos) {
      // The + 1 keeps the line feed that begins the marker, so the description's last line stays
      // ended. For "A\n%%SOURCE%%\nB" the marker is found at 1, the description is "A\n", and the
      // source starts at 1 + 12 = 13, which is "B".
      description = input.substr(0, at + 1);
      source = input.substr(at + kMarker.size());
    }
    expect_agreement(description, source, e.path().string());
  }
}

// The golden cases whose source and description the run can find: the first argument
// names the source, the fourth the description, each in in/ or in the copy list.
TEST(LintAgreesWithTheAssembler, OnTheGoldenCasesAndTheExamples) {
  std::size_t cases = 0;
  for (const auto& e : fs::directory_iterator(t7test::project_file("tests/golden/cases"))) {
    std::vector<std::string> args;
    std::istringstream in(read(e.path() / "args"));
    // One argument a line; a blank line counts as an empty argument, so the ones after it keep
    // their positions.
    for (std::string a; std::getline(in, a);) args.push_back(a);
    if (args.size() != 4) continue;
    std::map<std::string, fs::path> files;
    std::istringstream copy(read(e.path() / "copy"));
    // Each entry is a name in the case's folder and the project file it comes from, separated by
    // white space. A case without a copy list reads as empty text and adds no entries.
    for (std::string name, path; copy >> name >> path;) files[name] = t7test::project_file(path);
    // A file in the case's own in/ folder wins over the copy list. The count test comes before
    // files[name] because operator[] would insert an empty path for an unknown name.
    auto find = [&](const std::string& name) -> std::optional<std::string> {
      if (fs::is_regular_file(e.path() / "in" / name)) return read(e.path() / "in" / name);
      if (files.count(name) != 0 && fs::is_regular_file(files[name])) return read(files[name]);
      return std::nullopt;
    };
    std::optional<std::string> source = find(args[0]);
    std::optional<std::string> description = find(args[3]);
    if (!source || !description) continue;
    ++cases;
    expect_agreement(*description, *source, e.path().filename().string());
  }
  // Cases that do not fit are skipped without a word, so this floor keeps the test from passing
  // after comparing almost nothing.
  EXPECT_GT(cases, 50u);
  const std::string bundled = t7test::bundled_isa();
  for (const char* name : {"tabela", "multiplica", "maximo"}) {
    const std::string source = read(t7test::project_file(std::string("examples/") + name + ".asm"));
    expect_agreement(bundled, source, name);
    // The bundled examples get no finding at all.
    EXPECT_TRUE(lint_program("z7.isa", bundled, "e.asm", source).empty()) << name;
  }
}

// Programs made of the pieces students write, right and wrong, in any order.
std::string generated_program(std::mt19937& rng) {
  // R1 is also a register name, which lint warns about when it is used as a label. With so few
  // names, a program often declares the same label twice.
  static const std::vector<std::string> kLabels = {"LACO", "FIM", "TAB", "CAFEH", "R1", "X", "LOOPB", "DADO"};
  static const std::vector<std::string> kMnemonics = {"NOP", "HLT", "ADD", "LDL",  "LDH", "ADDI", "JMPD",
                                                      "JZD", "JMP", "OUT", "WORD", "ST",  "ADDD", "DB"};
  // The constants lie on both sides of field limits: ADDI's 4 bits take -8 to 15, so #15 fits
  // while #16 and #-9 do not. NADA is not among kLabels, so no generated program declares it.
  static const std::vector<std::string> kOperands = {
      "R1",    "R2",     "R15",    "#0",   "#5",   "#15",  "#16",    "#-9",   "#255",  "#300",
      "#4095", "#-2049", "#70000", "#1FH", "#12B", "#TAB", "#CAFEH", "LACO",  "#LACO", "FIM",
      "#FIM",  "NADA",   "#NADA",  "X",    "#X",   "DADO", ".ORG",   "#100H", "LOOPB", "#LOOPB"};
  // These are picked one at a time with no care for pairing, so sections may be opened twice, left
  // open or closed without having been opened.
  static const std::vector<std::string> kLines = {".CODE", ".ENDCODE", ".DATA", ".ENDDATA", ".ORG #2000", ""};
  std::string program;
  // Gives 1 to 40 lines. Taking rng() % n directly, not through a standard distribution, keeps the
  // programs the same on every platform, since the standard fixes the output of mt19937 but not
  // that of the distributions.
  const int lines = 1 + static_cast<int>(rng() % 40);
  for (int i = 0; i < lines; ++i) {
    std::string line;
    if (rng() % 8 == 0) {
      line = kLines[rng() % kLines.size()];
    } else {
      if (rng() % 3 == 0) line += kLabels[rng() % kLabels.size()] + ": ";
      line += kMnemonics[rng() % kMnemonics.size()];
      // From 0 to 3 operands, whatever the mnemonic takes, so wrong operand counts come up as
      // well.
      const int operands = static_cast<int>(rng() % 4);
      for (int k = 0; k < operands; ++k) line += (k == 0 ? " " : ", ") + kOperands[rng() % kOperands.size()];
      if (rng() % 5 == 0) line += " ; nota";
    }
    program += line + "\n";
  }
  // Now and then a program past the image, in blocks of one repeated line.
  if (rng() % 10 == 0) {
    // These 130 instructions alone outnumber the 128 words of the image.
    for (int i = 0; i < 130; ++i) program += "        ADD R1, R2\n";
  }
  return program;
}

TEST(LintAgreesWithTheAssembler, OnGeneratedPrograms) {
  const std::string bundled = t7test::bundled_isa();
  const std::string teacher = read(t7test::project_file("tests/lint/professor.isa"));
  // The fixed seed makes every run generate the same 1500 programs, so a failing number can be
  // reproduced. Changing the order or number of rng() calls in generated_program changes all the
  // programs after that point.
  std::mt19937 rng(20240515);
  for (int i = 0; i < 1500; ++i) {
    const std::string program = generated_program(rng);
    // Every third program, 500 in all, runs against the teacher's description. The label carries
    // the whole program, so a failure can be read without generating it again.
    expect_agreement(i % 3 == 0 ? teacher : bundled, program, "programa gerado " + std::to_string(i) + ":\n" + program);
    // Stops at the first program that disagrees, which keeps the output from filling up with
    // repeats of one cause.
    if (HasFailure()) return;
  }
}

// ---- the command line and its format ----

// The line end that t7tool writes, read off its own help: lint's output follows it.
std::string tool_line_end() {
  // The static makes the tool run only once for all the tests. The help must end with a line end
  // for this to work: a CR just before its last byte means CR LF.
  static const std::string end = [] {
    std::string help = t7test::run_t7tool({"--help"}).out;
    return help.size() >= 2 && help[help.size() - 2] == '\r' ? std::string("\r\n") : std::string("\n");
  }();
  return end;
}

std::string as_tool_writes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += tool_line_end();
    } else {
      out += c;
    }
  }
  return out;
}

class LintCommand : public z7test::TempDirTest {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir() / name).string();
    z7test::write_bytes(path, bytes);
    return path;
  }
  // `script` run by Python on the file `json` (its sys.argv[1]).
  static t7test::ProgramRun python(const std::string& script, const std::string& json) {
    return t7test::run_program("python3", {"-c", "import json, sys\n" + script, json});
  }
  static bool no_python(const t7test::ProgramRun& run) {
    return run.status == -1 || run.err.find("No such file") != std::string::npos;
  }
};

TEST_F(LintCommand, TextFormWithNotesEchoAndCaretUnderATab) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "\tADDI R1,\t#20 ; soma\n\tHLT\n");
  t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, src});
  EXPECT_EQ(run.status, 1);
  const std::string finding = src + ":1:11: erro [114]: #20 nao cabe no campo de 4 bits de ADDI: de -8 a 15\n" +
                              "    nota: o z7ari diz \"Constante inferior a -7 ou superior a 8. (14)\", com o valor " +
                              "em hexadecimal\n";
  EXPECT_EQ(run.out, as_tool_writes(finding + "    \tADDI R1,\t#20 ; soma\n" + "    \t        \t^\n" +
                                    "1 erro(s), 0 aviso(s)\n"));
  EXPECT_EQ(run.err, "");

  t7test::ProgramRun brief = t7test::run_t7tool({"lint", isa, src, "--breve"});
  EXPECT_EQ(brief.out, as_tool_writes(finding + "1 erro(s), 0 aviso(s)\n"));
}

// An ajuda follows the notes; with colours, the kind of the finding, "nota:", "ajuda:"
// and the caret are painted, and nothing else changes. Without a terminal (a pipe, as
// here) auto means none.
TEST_F(LintCommand, AjudaAfterTheNotesAndColoursOnlyWhenAsked) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "  ADDI R1, N\nN: DB #1\n");
  const std::string plain = src + ":1:12: erro [101]: Instrucao com formato invalido.\n" +
                            "    nota: ADDI espera 1 registrador e 1 constante (" + isa + ":80)\n" +
                            "    ajuda: a forma e: ADDI Rn, #K, com K de -8 a 15; rotulo nao aceito\n" +
                            "      ADDI R1, N\n" + "               ^\n" + "1 erro(s), 0 aviso(s)\n";
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--cor", "nunca"}, {"--cor", "auto"}}) {
    std::vector<std::string> args = {"lint", isa, src};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(t7test::run_t7tool(args).out, as_tool_writes(plain));
  }
  const std::string coloured = src + ":1:12: \x1b[1;31merro\x1b[0m [101]: Instrucao com formato invalido.\n" +
                               "    \x1b[1;36mnota:\x1b[0m ADDI espera 1 registrador e 1 constante (" + isa + ":80)\n" +
                               "    \x1b[1;34majuda:\x1b[0m a forma e: ADDI Rn, #K, com K de -8 a 15; rotulo nao "
                               "aceito\n" +
                               "      ADDI R1, N\n" + "               \x1b[1;32m^\x1b[0m\n" + "1 erro(s), 0 aviso(s)\n";
  EXPECT_EQ(t7test::run_t7tool({"lint", isa, src, "--cor", "sempre"}).out, as_tool_writes(coloured));
  const std::string warning = write("q.asm", "R1: HLT\n");
  EXPECT_EQ(t7test::run_t7tool({"lint", isa, warning, "--cor", "sempre", "--breve"}).out.substr(warning.size(), 27),
            ":1:1: \x1b[1;35maviso\x1b[0m [rot");
  // JSON has no colours.
  EXPECT_EQ(t7test::run_t7tool({"lint", isa, src, "--cor", "sempre", "--json"}).out.find('\x1b'), std::string::npos);
  t7test::ProgramRun bad = t7test::run_t7tool({"lint", isa, src, "--cor", "talvez"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.substr(0, 60),
            as_tool_writes("t7tool lint: cor desconhecida: talvez (sempre, nunca ou auto)\n").substr(0, 60));
}

// On a terminal (script(1) gives the program one), auto paints, unless NO_COLOR is set to
// a text that is not empty or TERM names a terminal that takes no escape sequences (dumb).
TEST_F(LintCommand, AutoPaintsOnATerminalUnlessNoColorIsSetOrTheTerminalIsDumb) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "  LDL R1, NADA\n");
  const std::string command = t7test::shell_quote(T7TOOL_PATH) + " lint " + t7test::shell_quote(isa) + " " +
                              t7test::shell_quote(src) + " --breve";
  auto on_terminal = [&](const std::string& env) {
    return t7test::run_program("/bin/sh", {"-c", env + " script -qec " + t7test::shell_quote(command) + " /dev/null"})
        .out;
  };
  struct Case {
    const char* env;
    bool paints;
  };
  const std::vector<Case> cases = {
      {"unset NO_COLOR; TERM=xterm; export TERM;", true},
      {"NO_COLOR= ;export NO_COLOR; TERM=xterm; export TERM;", true},
      {"unset NO_COLOR; unset TERM;", true},
      {"NO_COLOR=1 ;export NO_COLOR; TERM=xterm; export TERM;", false},
      {"unset NO_COLOR; TERM=dumb; export TERM;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    const std::string out = on_terminal(c.env);
    if (c.paints) {
      EXPECT_NE(out.find("\x1b[1;31merro\x1b[0m"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    }
  }
}

// --ignora silences avisos in the whole file, as "; lint: ignora-arquivo" does; an unknown
// name is a usage error that lists the known ones.
TEST_F(LintCommand, IgnoraSilencesAvisosInTheWholeFile) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "R1: LDL R2, X\n    JZD #0\n    HLT\nX: DB\n");
  auto ids = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"lint", isa, src, "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<std::string> found;
    std::istringstream out(t7test::run_t7tool(args).out);
    for (std::string line; std::getline(out, line);) {
      std::smatch m;
      if (std::regex_search(line, m, std::regex(R"re("id": "([a-z-]+)")re"))) found.push_back(m[1].str());
    }
    return found;
  };
  EXPECT_EQ(ids({}), (std::vector<std::string>{"rotulo-registrador", "valor-de-rotulo", "constante-em-salto"}));
  EXPECT_EQ(ids({"--ignora", "valor-de-rotulo"}),
            (std::vector<std::string>{"rotulo-registrador", "constante-em-salto"}));
  EXPECT_EQ(ids({"--ignora", "valor-de-rotulo,rotulo-registrador", "--ignora", "constante-em-salto"}),
            std::vector<std::string>{});
  const std::string silenced = write(
      "q.asm", "; lint: ignora-arquivo valor-de-rotulo constante-em-salto\n" + z7test::read_bytes(src).value_or(""));
  t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, silenced, "--breve"});
  EXPECT_EQ(run.out.substr(silenced.size(), 36), ":2:1: aviso [rotulo-registrador]: o ");
  EXPECT_NE(run.out.find("0 erro(s), 1 aviso(s)"), std::string::npos);
  for (const char* bad : {"nada", "valor-de-rotulo,", ""}) {
    SCOPED_TRACE(bad);
    t7test::ProgramRun refused = t7test::run_t7tool({"lint", isa, src, "--ignora", bad});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.find("t7tool lint: --ignora: aviso desconhecido: "), 0u) << refused.err;
  }
}

// COL counts characters: a line that is valid UTF-8 by its code points, any other line
// byte by byte (Windows-1252); the caret stands under the token and the JSON column is the
// same. The echoed line is printed in UTF-8 either way.
TEST_F(LintCommand, ColumnsCountCharactersOfUtf8AndWindows1252Lines) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string shown = "A\xC3\x87\xC3\x83O:   LDL  R1, NADA";  // "AÇÃO:" in UTF-8
  for (const std::string& line : {shown, std::string("A\xC7\xC3O:   LDL  R1, NADA")}) {
    const std::string src = write("p.asm", line + "\n");
    t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, src});
    const std::string caret(4 + 17, ' ');
    EXPECT_EQ(run.out, as_tool_writes(joined({src, ":1:18: erro [112]: Label nao declarado. (NADA)\n    ", shown, "\n",
                                              caret, "^\n1 erro(s), 0 aviso(s)\n"})));
    t7test::ProgramRun json = t7test::run_t7tool({"lint", isa, src, "--json"});
    EXPECT_NE(json.out.find("\"column\": 18,"), std::string::npos) << json.out;
  }
}

TEST_F(LintCommand, AvisosAloneExitZero) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "R1: HLT\n");
  t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, src, "--breve"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, as_tool_writes(src +
                                    ":1:1: aviso [rotulo-registrador]: o rotulo R1 tem nome de registrador: R1 sem # e "
                                    "sempre o registrador\n" +
                                    "    nota: so #R1 chega ao rotulo; de outro nome a ele\n0 erro(s), 1 aviso(s)\n"));
  // The ignore comment on the line removes the warning from the totals too, so only the summary
  // line is left.
  const std::string silenced = write("q.asm", "R1: HLT ; lint: ignora rotulo-registrador\n");
  EXPECT_EQ(t7test::run_t7tool({"lint", isa, silenced}).out, as_tool_writes("0 erro(s), 0 aviso(s)\n"));
}

// At one line and column the erro comes before the aviso; a mnemonic two edits from a
// declared one still gets it among the near names.
TEST_F(LintCommand, ErroBeforeAvisoAndNearNamesTwoEditsAway) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string twice = write("r.asm", "R1: HLT\nR1: HLT\n");
  const std::string aviso =
      ": aviso [rotulo-registrador]: o rotulo R1 tem nome de registrador: R1 sem # e sempre o "
      "registrador\n    nota: so #R1 chega ao rotulo; de outro nome a ele\n";
  EXPECT_EQ(
      t7test::run_t7tool({"lint", isa, twice, "--breve"}).out,
      as_tool_writes(twice + ":1:1" + aviso + twice + ":2:1: erro [100]: Declaracao duplificada do label. (R1)\n" +
                     twice + ":2:1" + aviso + "1 erro(s), 2 aviso(s)\n"));
  const std::string near = write("n.asm", "LDHXX R1,#0\nJMPX #1\n");
  const std::string out = t7test::run_t7tool({"lint", isa, near, "--breve"}).out;
  EXPECT_NE(out.find(as_tool_writes("    nota: instrucoes parecidas: LDH\n")), std::string::npos) << out;
  EXPECT_NE(out.find(as_tool_writes("    nota: instrucoes parecidas: JMPD, JMP, CMP\n")), std::string::npos) << out;
}

// What a JSON parser reads from --json: a backslash in the file's name (any Windows path),
// a control byte and the bytes 0x80 to 0x9F of a token (Windows-1252: 0x80 is U+20AC),
// each as the character it is.
TEST_F(LintCommand, JsonReadByAParser) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("pasta\\p.asm", "  LDL R1, V\x01\x80\x81\x8D\x9F\n");
  const std::string json = write("out.json", t7test::run_t7tool({"lint", isa, src, "--json"}).out);
  const t7test::ProgramRun parsed = python(
      "d = json.loads(open(sys.argv[1], encoding='utf-8', errors='strict').read())\n"
      "print(ascii([d['file'], d['message']]))",
      json);
  if (no_python(parsed)) GTEST_SKIP() << "no python3";
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  std::string file;
  for (char c : src) file += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(parsed.out, "['" + file + "', 'Label nao declarado. (V\\x01\\u20ac\\x81\\x8d\\u0178)']\n");
}

TEST_F(LintCommand, JsonOneObjectALineWithBytesReadAsUtf8OrWindows1252) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  // "ç" in UTF-8, then "ã" as the Windows-1252 byte E3.
  const std::string src = write("p.asm", "  LDL R1, VALOR\xC3\xA7\xE3\n");
  t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, src, "--json"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, as_tool_writes("{\"file\": \"" + src +
                                    "\", \"line\": 1, \"column\": 11, \"end_column\": 19, \"severity\": \"erro\", "
                                    "\"code\": 112, \"id\": null, \"message\": \"Label nao declarado. "
                                    "(VALOR\xC3\xA7\xC3\xA3)\", \"notes\": [], \"help\": [], \"fixes\": []}\n"));
  // The ajuda lines are the "help" list.
  const std::string slip = write("q.asm", "  LDL R1, 10\n");
  EXPECT_NE(t7test::run_t7tool({"lint", isa, slip, "--json"})
                .out.find("\"notes\": [], \"help\": [\"uma constante leva #: #10\"], \"fixes\": "),
            std::string::npos);
}

// Where each finding ends and the fixes its ajuda names: a fix replaces the characters
// [column, end_column) of its line; an ajuda that names no sure replacement has none.
TEST(LintFixes, EachAjudaThatStatesOneReplacementCarriesItsFix) {
  struct Case {
    const char* program;
    std::int32_t line;
    const char* kind;
    std::int32_t column;
    std::int32_t end_column;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> fixes;  // column, end_column, text
  };
  const std::vector<Case> cases = {
      {"  ADD R1, R2 // zera\n", 1, "erro [112]", 14, 16, {{14, 16, ";"}}},
      {"  ADD R1, R2 -- zera\n", 1, "erro [112]", 14, 16, {{14, 16, ";"}}},
      {"  ADD R1, R2 # zera\n", 1, "erro [101]", 14, 15, {{14, 15, ";"}}},
      {"  ADD R1, R2;zera\n", 1, "erro [101]", 11, 18, {{11, 18, "R2 ;zera"}}},
      {"  LDL R1, 10\n", 1, "erro [112]", 11, 13, {{11, 13, "#10"}}},
      {"  LDL R1, 0x1f\n", 1, "erro [112]", 11, 15, {{11, 15, "#1FH"}}},
      {"  LDL R1, #$1F\n", 1, "erro [112]", 11, 15, {{11, 15, "#1FH"}}},
      {"  .ORG 10H\n  HLT\n", 1, "erro [101]", 8, 11, {{8, 11, "#10H"}}},
      // The same slip twice: one ajuda line, a fix at each place.
      {"  ADD 1, 1\n", 1, "erro [101]", 7, 8, {{7, 8, "#1"}, {10, 11, "#1"}}},
      // A register past R15: no register is sure to be the one meant.
      {"  ADD R16, R2\n", 1, "erro [101]", 7, 10, {}},
      {"  RETURN\n", 1, "erro [101]", 3, 9, {{3, 9, "RET"}}},
      {"A: JMP A\n", 1, "erro [101]", 4, 7, {{4, 7, "JMPD"}}},
      {"VOLTA  SUBI R1, #1\n  JMPD VOLTA\n", 1, "erro [101]", 1, 6, {{6, 6, ":"}}},
      // Two lines to change, the label's and the DB's: no single fix.
      {"T:\n  DB #5\n", 2, "erro [107]", 3, 5, {}},
      // A name no line declares: no ajuda, and the finding ends with the name.
      {"  LDL R1, NADA\n", 1, "erro [112]", 11, 15, {}},
      {"  LDL R1, #D\n  LDH R1, D\n  HLT\nD: DB #1\n", 2, "aviso [ldl-ldh-misturados]", 11, 12, {{11, 12, "#D"}}},
      {"L: JZD #0\nF: HLT\n", 1, "aviso [constante-em-salto]", 8, 10, {{8, 10, "F"}}},
      {"  HLT ; lint: ignora Valor-de-Rotulos\n",
       1,
       "aviso [ignora-desconhecido]",
       22,
       38,
       {{22, 38, "valor-de-rotulo"}}},
      // Columns count characters: the two letters of UTF-8 before it count one each.
      {"A\xC3\x87\xC3\x83O:   LDL  R1, 10\n", 1, "erro [112]", 18, 20, {{18, 20, "#10"}}},
  };
  const std::string bundled = t7test::bundled_isa();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::vector<Finding> found = lint_program("z7.isa", bundled, "p.asm", c.program);
    const auto f = std::find_if(found.begin(), found.end(),
                                [&](const Finding& f) { return f.line == c.line && kind_of(f) == c.kind; });
    ASSERT_NE(f, found.end());
    EXPECT_EQ(f->column, c.column);
    EXPECT_EQ(f->end_column, c.end_column);
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> fixes;
    for (const Help& h : f->help) {
      for (const Fix& fix : h.fixes) {
        EXPECT_EQ(fix.line, c.line);
        fixes.emplace_back(fix.column, fix.end_column, fix.text);
      }
    }
    EXPECT_EQ(fixes, c.fixes);
  }
}

// The fix that writes ";" for "//", with its span and its label, read back by a JSON parser;
// a finding with no fix gives an empty list.
TEST_F(LintCommand, JsonFixesReadByAParser) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string src = write("p.asm", "  ADD R1, R2 // zera\n  LDL R1, NADA\n");
  const std::string json = write("out.json", t7test::run_t7tool({"lint", isa, src, "--json"}).out);
  const t7test::ProgramRun parsed = python(
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    d = json.loads(line)\n"
      "    print(d['line'], d['column'], d['end_column'], d['fixes'])",
      json);
  if (no_python(parsed)) GTEST_SKIP() << "no python3";
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  EXPECT_EQ(parsed.out,
            "1 14 16 [{'line': 1, 'column': 14, 'end_column': 16, 'text': ';', "
            "'label': 'um comentario comeca com ;: ; zera'}]\n"
            "2 11 15 []\n");
}

TEST_F(LintCommand, FilesThatDoNotOpenOrReadAndBadUsage) {
  const std::string isa = t7test::project_file("examples/z7.isa");
  const std::string missing = (dir() / "nada.asm").string();
  t7test::ProgramRun run = t7test::run_t7tool({"lint", isa, missing});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, as_tool_writes(
                         missing + ":1:1: erro [abertura]: nao foi possivel abrir o arquivo\n1 erro(s), 0 aviso(s)\n"));
  t7test::ProgramRun json = t7test::run_t7tool({"lint", missing, missing, "--json"});
  EXPECT_EQ(json.out, as_tool_writes("{\"file\": \"" + missing +
                                     "\", \"line\": 1, \"column\": 1, \"end_column\": 1, \"severity\": \"erro\", "
                                     "\"code\": \"abertura\", \"id\": null, \"message\": \"nao foi possivel abrir o "
                                     "arquivo\", \"notes\": [], \"help\": [], \"fixes\": []}\n"));
  // A file that opens and does not read (/proc/self/mem gives EIO) is told apart.
  t7test::ProgramRun unread = t7test::run_t7tool({"lint", isa, "/proc/self/mem"});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(
      unread.out,
      as_tool_writes("/proc/self/mem:1:1: erro [leitura]: nao foi possivel ler o arquivo\n1 erro(s), 0 aviso(s)\n"));
  EXPECT_EQ(t7test::run_t7tool({"lint", isa}).status, 2);
  EXPECT_EQ(t7test::run_t7tool({"lint", isa, missing, "--cor"}).status, 2);
}

// Windows-1252 bytes (as the tools write them) in UTF-8, CR LF as LF: how the guide
// shows an output.
std::string as_shown(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Only a CR directly before a LF is dropped; a CR elsewhere is kept.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Splits a byte from 80 up into the two bytes of its UTF-8 form: E3 (ã) gives C0 | 3 = C3
      // and 80 | 23 = A3.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Every example of the lint guide: a source block "```asm" and, after it, a block
// "```saida" whose first line is the command ("$ t7tool lint z7.isa programa.asm") and
// the rest its output, which a run in a folder holding the program and both
// descriptions gives.
TEST_F(LintCommand, TheGuidesExamplesGiveTheOutputsShown) {
  const std::string guide = read(t7test::project_file("docs/linguagem-lint.md"));
  // The guide's commands name the files without a folder, so the run depends on the working
  // directory being dir().
  z7test::write_bytes(dir() / "z7.isa", t7test::bundled_isa());
  z7test::write_bytes(dir() / "professor.isa", read(t7test::project_file("tests/lint/professor.isa")));
  std::size_t examples = 0;
  for (std::size_t at = guide.find("```asm\n"); at != std::string::npos; at = guide.find("```asm\n", at)) {
    // Seven is the length of the opening fence with its line feed.
    const std::size_t source_begin = at + 7;
    const std::size_t source_end = guide.find("```\n", source_begin);
    // The search takes the next output block wherever it stands, so each asm block in the guide
    // must be followed by its own before another asm block begins.
    const std::size_t shown = guide.find("```saida\n$ t7tool ", source_end);
    ASSERT_NE(shown, std::string::npos);
    const std::size_t command_begin = shown + std::string_view("```saida\n$ t7tool ").size();
    const std::size_t command_end = guide.find('\n', command_begin);
    const std::size_t output_end = guide.find("```\n", command_end);
    std::vector<std::string> args;
    // The command is split at white space alone, so an example cannot use quoted arguments.
    std::istringstream words(guide.substr(command_begin, command_end - command_begin));
    for (std::string w; words >> w;) args.push_back(w);
    // Each example overwrites the program of the one before.
    z7test::write_bytes(dir() / "programa.asm", guide.substr(source_begin, source_end - source_begin));
    t7test::ProgramRun run = t7test::run_t7tool(args);
    EXPECT_EQ(as_shown(run.out), guide.substr(command_end + 1, output_end - command_end - 1))
        << guide.substr(command_begin, command_end - command_begin);
    ++examples;
    // Continues after the output block, so that nothing inside an example already checked is taken
    // for a new one.
    at = output_end;
  }
  // A guide that cannot be read is empty text and would run no examples at all; this floor makes
  // that a failure.
  EXPECT_GE(examples, 6u);
}

// The table of avisos in the guide, its sections, and the list of lint's help are the
// table of lint itself: each id with its summary, in its order.
TEST(LintWarningTable, TheGuideAndTheHelpListEveryAvisoWithItsSummary) {
  const std::string guide = read(t7test::project_file("docs/linguagem-lint.md"));
  const std::size_t begin = guide.find("\n## Os avisos\n");
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = guide.find("\n## ", begin + 1);
  std::vector<std::string> rows;
  std::vector<std::string> sections;
  std::istringstream in(guide.substr(begin, end - begin));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `", 0) == 0) rows.push_back(line);
    if (line.rfind("### ", 0) == 0) sections.push_back(line.substr(4));
  }
  std::vector<std::string> want_rows;
  std::vector<std::string> want_sections;
  const std::string help = t7test::run_t7tool({"lint", "--help"}).out;
  for (const LintWarning& w : lint_warnings()) {
    want_rows.push_back(joined({"| `", w.id, "` | ", w.summary, " |"}));
    want_sections.emplace_back(w.id);
    std::string line = joined({"  ", w.id});
    line.resize(25, ' ');
    EXPECT_NE(help.find(as_tool_writes(joined({line, w.summary, "\n"}))), std::string::npos) << w.id << "\n" << help;
  }
  EXPECT_EQ(rows, want_rows);
  EXPECT_EQ(sections, want_sections);
}

}  // namespace
}  // namespace z7::tool
