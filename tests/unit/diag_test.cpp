// Diagnostics: every error code in both report forms, byte for byte; open_file in both
// forms; the status file at the start of a debug-mode run; the Reporter's choice of form.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diag/errors.hpp"
#include "temp_dir.hpp"

namespace z7 {
namespace {

using z7test::read_bytes;

// Checks the diagnostics in their two written forms, the console text caught by a TextOut and the
// content of debug.inf in the working directory. One table of codes feeds a test for each form, so
// both wordings are compared byte for byte. Other tests call show_error, log_error, open_file and
// init_status_file directly, or go through a Reporter, whose debug_mode picks the form and whose
// error_flag and report list are the state they inspect. Expected file content is wrapped in an
// optional because read_bytes gives nullopt for an absent file.
std::optional<std::string> bytes(const std::string& s) { return s; }

// An empty message means that the form shows its header alone. The status text starts with its own
// CR LF because the header in debug.inf has no line end, and nothing follows the last message line
// there.
struct CodeCase {
  int code;
  const char* console;  // message lines as they reach the console, each with CR LF
  const char* status;   // what follows the header in debug.inf
};

// Code 101 has the accented letter only on the console; 108 has a different sentence in
// each form; 102, 109, 110 have no status-file message; 111, 113 and codes outside the
// range have no message at all.
const std::vector<CodeCase>& code_cases() {
  // Built on the first call and shared by both loops. Accented letters are written as single-byte
  // hex escapes, which keeps the comparison independent of the encoding of this source. Such an
  // escape runs on through any hex digit after it; here the following l or o ends it. The rows 99
  // and 120 sit just outside the range 100 to 119.
  static const std::vector<CodeCase> cases = {
      {100, "Declaracao duplificada do label.\r\n", "\r\nDeclaracao duplificada do label."},
      {101, "Instrucao com formato inv\xE1lido.\r\n", "\r\nInstrucao com formato invalido."},
      {102, "Declaracao duplificada do pseudo\r\ncodigo.\r\n", ""},
      {103, "Declaracao do pseudo codigo ENDDATA\r\nantes do pseudo DATA.\r\n",
       "\r\nDeclaracao do pseudo codigo ENDDATA antes do pseudo DATA."},
      {104, "Declaracao do pseudo codigo ENDCODE\r\nantes do pseudo CODE.\r\n",
       "\r\nDeclaracao do pseudo codigo ENDCODE antes do pseudo CODE."},
      {105, "Numero nao esta na base hexadecimal.\r\n", "\r\nNumero nao esta na base hexadecimal."},
      {106, "Numero nao esta na base binaria.\r\n", "\r\nNumero nao esta na base binaria."},
      {107, "DB deve ser precedido de um LABEL.\r\n", "\r\nDB deve ser precedido de um LABEL."},
      {108, "Label em posicao invalida.\r\n", "\r\nLABELs devem ser declarados no inicio de uma linha."},
      {109, "Instrucao em posicao invalida.\r\n", ""},
      {110, "Constante em posicao invalida.\r\n", ""},
      {111, "", ""},
      {112, "Label nao declarado.\r\n", "\r\nLabel nao declarado."},
      {113, "", ""},
      {114, "Constante inferior a -7 ou superior\r\na 8.\r\n", "\r\nConstante inferior a -7 ou superior a 8."},
      {115, "Constante inferior a -127 ou superior\r\na 128.\r\n", "\r\nConstante inferior a -127 ou superior a 128."},
      {116, "Constante inferior a -2047 ou superior\r\na 2048.\r\n",
       "\r\nConstante inferior a -2047 ou superior a 2048."},
      {117, "Constante inferior a -32767 ou superior\r\na 32768.\r\n",
       "\r\nConstante inferior a -32767 ou superior a 32768."},
      {118, "Constante invalida.\r\n", "\r\nConstante invalida."},
      {119, "Campo n\xE3o encontrado!\r\n", "\r\nCampo n\xE3o encontrado!"},
      {99, "", ""},
      {120, "", ""},
      {0, "", ""},
      {-1, "", ""},
  };
  return cases;
}

TEST(ShowError, EveryCodeInTheConsoleForm) {
  for (const CodeCase& c : code_cases()) {
    SCOPED_TRACE(c.code);
    // A TextOut accumulates what it is given, so each row needs a new one.
    TextOut console;
    show_error(console, Report::coded(c.code, 7, "LOOP"));
    // Two more line ends close the report whether or not there is a message. Code 112 gives the
    // header, "Label nao declarado." with its CR LF, then two further CR LF; code 111 gives the
    // header and those two alone.
    EXPECT_EQ(console.captured(), std::string("ERRO:  LOOP    LINHA 7\r\n") + c.console + "\r\n\r\n");
  }
}

TEST(ShowError, HeaderTable) {
  struct Case {
    const char* text;
    int line;
    const char* header;
  };
  // Two spaces stand before the text and four after it, so an empty text leaves six in a row. The
  // line number is printed as given, with zero, negative and largest int values unchanged.
  const std::vector<Case> cases = {
      {"", 5, "ERRO:      LINHA 5\r\n"},
      {"10", 3, "ERRO:  10    LINHA 3\r\n"},
      {"12ab", 0, "ERRO:  12ab    LINHA 0\r\n"},
      {"X", -3, "ERRO:  X    LINHA -3\r\n"},
      {"LDL R1,#5", 2147483647, "ERRO:  LDL R1,#5    LINHA 2147483647\r\n"},
      {"\xE1", 1, "ERRO:  \xE1    LINHA 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextOut console;
    show_error(console, Report::coded(ERR_DUP_LABEL, c.line, c.text));
    EXPECT_EQ(console.captured(), std::string(c.header) + "Declaracao duplificada do label.\r\n\r\n\r\n");
  }
}

// debug.inf is opened by a relative name, so these tests need a working directory of their own.
class StatusFile : public z7test::TempDirTest {};

TEST_F(StatusFile, EveryCodeInTheStatusForm) {
  for (const CodeCase& c : code_cases()) {
    SCOPED_TRACE(c.code);
    // The file is not removed between rows, so each report also has to replace the one before it.
    // Code 102 has no status message and must leave none of the text of code 101 behind.
    log_error(Report::coded(c.code, 3, "10"));
    EXPECT_EQ(read_bytes("debug.inf"), bytes(std::string("<ERRO>  10   LINHA 3") + c.status));
  }
}

TEST_F(StatusFile, HeaderTable) {
  struct Case {
    const char* text;
    int line;
    const char* header;
  };
  // Here three spaces follow the text, one fewer than on the console, so an empty text leaves
  // five.
  const std::vector<Case> cases = {
      {"", 5, "<ERRO>     LINHA 5"},
      {"12ab", 0, "<ERRO>  12ab   LINHA 0"},
      {"X", -3, "<ERRO>  X   LINHA -3"},
      {"LDL R1,#5", 12, "<ERRO>  LDL R1,#5   LINHA 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // This code has no message in the status form, which leaves the header as the whole file.
    log_error(Report::coded(ERR_INSTR_POSITION, c.line, c.text));
    EXPECT_EQ(read_bytes("debug.inf"), bytes(c.header));
  }
}

TEST_F(StatusFile, TwoReportsLeaveOnlyTheLast) {
  // The first report is the longer one on purpose: if the file were overwritten without being
  // emptied, its tail would show after the second.
  log_error(Report::coded(ERR_DUP_LABEL, 7, "A_LONG_LABEL_NAME_THAT_MAKES_THE_FIRST_REPORT_LONGER"));
  log_error(Report::coded(ERR_INSTR_POSITION, 2, "X"));
  EXPECT_EQ(read_bytes("debug.inf"), bytes("<ERRO>  X   LINHA 2"));

  TextOut console;
  Reporter rep(console);
  rep.error_flag = 0;
  EXPECT_FALSE(open_file(1, "missing.asm", "r", rep));
  log_error(Report::coded(ERR_UNDECLARED_LABEL, 4, "BUF"));
  EXPECT_EQ(read_bytes("debug.inf"), bytes("<ERRO>  BUF   LINHA 4\r\nLabel nao declarado."));
}

TEST_F(StatusFile, DebugModeReporterWritesOnlyTheStatusFile) {
  TextOut console;
  Reporter rep(console);
  // The form is chosen when a report is made, so the mode has to be set before the call.
  rep.debug_mode = 1;
  rep.report(ERR_RANGE_4, 3, "10");
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_EQ(console.captured(), "");
  EXPECT_EQ(read_bytes("debug.inf"), bytes("<ERRO>  10   LINHA 3\r\nConstante inferior a -7 ou superior a 8."));
}

TEST_F(StatusFile, ConsoleModeReporterLeavesTheStatusFileAlone) {
  TextOut console;
  Reporter rep(console);
  rep.report(ERR_RANGE_4, 3, "10");
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_EQ(console.captured(), "ERRO:  10    LINHA 3\r\nConstante inferior a -7 ou superior\r\na 8.\r\n\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists("debug.inf"));
}

// Every report goes through the reporter, which keeps it as a value after writing it:
// coded errors with their code, line and text, file reports with their kind and name.
TEST_F(StatusFile, ReporterKeepsEveryReportItWrote) {
  struct Case {
    const char* name;
    int debug_mode;
    std::string console;
    std::optional<std::string> status;
  };
  const std::vector<Case> cases = {
      {"console form", 0, "ERRO:  10    LINHA 3\r\nConstante inferior a -7 ou superior\r\na 8.\r\n\r\n\r\n",
       std::nullopt},
      {"status form", 1, "", "<ERRO>  10   LINHA 3\r\nConstante inferior a -7 ou superior a 8."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the nullopt expected by the console row would depend on the order of the rows.
    std::filesystem::remove("debug.inf");
    TextOut console;
    Reporter rep(console);
    rep.debug_mode = c.debug_mode;
    rep.report(ERR_RANGE_4, 3, "10");
    // Both outputs are compared before the failed open below, which makes a report of its own.
    EXPECT_EQ(console.captured(), c.console);
    EXPECT_EQ(read_bytes("debug.inf"), c.status);
    // An assertion that ends the test, since the next line indexes the list.
    ASSERT_EQ(rep.reports().size(), 1u);
    const Report& r = rep.reports()[0];
    EXPECT_EQ(r.kind, ReportKind::Coded);
    EXPECT_EQ(r.code, ERR_RANGE_4);
    EXPECT_EQ(r.line, 3);
    EXPECT_EQ(r.text, "10");
    EXPECT_EQ(r.file, "");

    EXPECT_FALSE(rep.open("missing.asm", "r"));
    ASSERT_EQ(rep.reports().size(), 2u);
    EXPECT_EQ(rep.reports()[1].kind, ReportKind::OpenFailure);
    EXPECT_EQ(rep.reports()[1].file, "missing.asm");
    EXPECT_EQ(rep.reports()[1].code, 0);
  }
}

TEST(Reporter, KeepsThePlaceEachReportIsGiven) {
  TextOut console;
  Reporter rep(console);
  rep.record_and_continue();
  rep.report(ERR_RANGE_4, Place::as_read(3, 7), "10");
  rep.report(ERR_RANGE_8, Place::stored(4, 2), "100");
  rep.report(ERR_NOT_HEX, 5, "1G");  // a line alone
  // The values are given by position, so a change in the field order of Report must be followed
  // here. The last two hold the place: as_read(3, 7) fills the first with 7, stored(4, 2) fills
  // the second with 2, and the unused one stays -1.
  EXPECT_EQ(rep.reports(), (std::vector<Report>{
                               Report{ReportKind::Coded, ERR_RANGE_4, 3, "10", "", 7, -1},
                               Report{ReportKind::Coded, ERR_RANGE_8, 4, "100", "", -1, 2},
                               Report{ReportKind::Coded, ERR_NOT_HEX, 5, "1G", "", -1, -1},
                           }));
}

TEST(Reporter, ThePlaceShowsInNeitherWrittenForm) {
  // Both reports share code, line and text, so any difference in the output could come only from
  // the place.
  const Report placed = Report::coded(ERR_RANGE_8, Place::stored(4, 2), "100");
  const Report unplaced = Report::coded(ERR_RANGE_8, 4, "100");
  TextOut a;
  TextOut b;
  show_error(a, placed);
  show_error(b, unplaced);
  EXPECT_EQ(a.captured(), b.captured());
  EXPECT_EQ(status_text(placed), status_text(unplaced));
}

// What a pass asks after each line.
TEST(Reporter, KeepsGoingAfterAnErrorOnlyWhenItRecords) {
  struct Case {
    const char* name;
    bool recording;
    bool error;
    bool goes_on;
    int flag_after;
  };
  const std::vector<Case> cases = {
      {"no error", false, false, true, 0},
      {"no error, recording", true, false, true, 0},
      {"an error stops the pass, the flag stays", false, true, false, 1},
      {"recording: the flag is cleared and the pass goes on", true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextOut console;
    Reporter rep(console);
    if (c.recording) rep.record_and_continue();
    if (c.error) rep.report(ERR_RANGE_4, 3, "10");
    // This call has to come before the flag is read, because it changes it. In the last row the
    // report raises the flag to 1, keeps_going clears it and returns true, and the report stays in
    // the list.
    EXPECT_EQ(rep.keeps_going(), c.goes_on);
    EXPECT_EQ(rep.error_flag, c.flag_after);
    EXPECT_EQ(rep.reports().size(), c.error ? 1u : 0u);
  }
}

TEST(Reporter, ConsoleMessageLinesOfEachCode) {
  EXPECT_EQ(console_message(ERR_DUP_LABEL), (std::vector<std::string_view>{"Declaracao duplificada do label."}));
  // The lines come back split where the console breaks them and without their CR LF.
  EXPECT_EQ(console_message(ERR_RANGE_8),
            (std::vector<std::string_view>{"Constante inferior a -127 ou superior", "a 128."}));
  EXPECT_EQ(console_message(111), std::vector<std::string_view>{});
  EXPECT_EQ(file_report_text(ReportKind::OpenFailure), "ERRO NA ABERTURA DO ARQUIVO ");
}

TEST(Reporter, ProgressOnlyOutsideDebugMode) {
  TextOut console;
  Reporter rep(console);
  rep.progress("\tPRE PROCESSANDO...");
  EXPECT_EQ(console.captured(), "\tPRE PROCESSANDO...\r\n");
  rep.debug_mode = 1;
  rep.progress("\tPRE PROCESSANDO...");
  // The captured text still holds the first line only, which shows that the second call wrote
  // nothing.
  EXPECT_EQ(console.captured(), "\tPRE PROCESSANDO...\r\n");
}

TEST_F(StatusFile, LostWhenTheStatusFileCannotBeOpened) {
  // A directory of that name makes every attempt to open the status file for writing fail.
  std::filesystem::create_directory("debug.inf");
  log_error(Report::coded(ERR_DUP_LABEL, 1, "X"));  // must not crash, nothing to see
  TextOut console;
  Reporter rep(console);
  rep.error_flag = 0;
  EXPECT_FALSE(open_file(1, "missing.asm", "r", rep));
  EXPECT_EQ(rep.error_flag, 1);
  // A report meant for the status file is dropped and does not fall back to the console.
  EXPECT_EQ(console.captured(), "");
  init_status_file(rep);
  EXPECT_EQ(rep.error_flag, 1);
  EXPECT_TRUE(std::filesystem::is_directory("debug.inf"));
}

TEST_F(StatusFile, InitWritesOneZero) {
  // Longer than the "0" that replaces it, so leftover bytes would show.
  z7test::write_bytes("debug.inf", "<ERRO>  OLD REPORT   LINHA 99\r\nLabel nao declarado.");
  TextOut console;
  Reporter rep(console);
  // Raised beforehand so that the clearing can be seen.
  rep.error_flag = 1;
  init_status_file(rep);
  EXPECT_EQ(rep.error_flag, 0);
  EXPECT_EQ(read_bytes("debug.inf"), bytes("0"));
  EXPECT_EQ(console.captured(), "");
}

TEST_F(StatusFile, OpenFileSucceeds) {
  z7test::write_bytes("in.asm", "LINE\r\n");
  TextOut console;
  Reporter rep(console);
  rep.error_flag = 1;
  FilePtr in = open_file(0, "in.asm", "r", rep);
  ASSERT_TRUE(in);
  EXPECT_EQ(rep.error_flag, 0);
  // Larger than the six bytes of the file, so the count read is the whole content.
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, in.get()), 6u);  // binary: the CR is still there
  in.reset();

  // "w" empties an existing file.
  rep.error_flag = 1;
  FilePtr out = open_file(1, "in.asm", "w", rep);
  ASSERT_TRUE(out);
  EXPECT_EQ(rep.error_flag, 0);
  // Closes the file before it is read back by name.
  out.reset();
  EXPECT_EQ(read_bytes("in.asm"), bytes(""));
  EXPECT_EQ(console.captured(), "");
  EXPECT_FALSE(std::filesystem::exists("debug.inf"));
}

TEST_F(StatusFile, OpenFailureInBothForms) {
  std::filesystem::create_directory("adir");
  struct Case {
    const char* name;
    const char* mode;
    int status_form;
  };
  // On Linux a plain fopen for reading accepts a directory, so the adir rows with "r" require
  // open_file to refuse it itself. Form 2 shows that a nonzero value other than 1 also selects the
  // status file, and "w" does not create the missing nodir.
  const std::vector<Case> cases = {
      {"PROG.ASM", "r", 0}, {"PROG.ASM", "r", 1},    {"PROG.ASM", "r", 2},    {"adir", "r", 0},
      {"adir", "r", 1},     {"nodir/P.hex", "w", 0}, {"nodir/P.hex", "w", 1}, {"adir", "w", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode + " form " + std::to_string(c.status_form));
    std::filesystem::remove("debug.inf");
    TextOut console;
    Reporter rep(console);
    rep.error_flag = 0;
    EXPECT_FALSE(open_file(c.status_form, c.name, c.mode, rep));
    EXPECT_EQ(rep.error_flag, 1);
    const std::string report = std::string("ERRO NA ABERTURA DO ARQUIVO ") + c.name;
    // Each form writes to one place only. The console report ends with an extra empty line, the
    // one in debug.inf with a single CR LF.
    if (c.status_form == 0) {
      EXPECT_EQ(console.captured(), report + "\r\n\r\n");
      EXPECT_FALSE(std::filesystem::exists("debug.inf"));
    } else {
      EXPECT_EQ(console.captured(), "");
      EXPECT_EQ(read_bytes("debug.inf"), bytes(report + "\r\n"));
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory("adir"));
}

}  // namespace
}  // namespace z7
