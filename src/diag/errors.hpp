// Error codes with their two message forms, the report of a run as a value, its two
// writers (the console form and the status file "debug.inf"), the opening of files with a
// reported failure, and the Reporter that every stage reports through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/textio.hpp"

namespace z7 {

// The error codes and their messages, one row per code: name, number, the console message
// lines (the second may be null) and the status-file message with its leading line end
// (null where that form has none). The enumeration and the message table are both made
// from these rows, so a code cannot be added without its messages. Bytes outside ASCII
// are Windows-1252: \xE1 a-acute, \xE3 a-tilde.
#define Z7_ERROR_TABLE(X)                                                                                             \
  X(ERR_DUP_LABEL, 100, "Declaracao duplificada do label.", nullptr, "\nDeclaracao duplificada do label.")            \
  X(ERR_BAD_FORMAT, 101, "Instrucao com formato inv\xE1lido.", nullptr, "\nInstrucao com formato invalido.")          \
  X(ERR_DUP_DIRECTIVE, 102, "Declaracao duplificada do pseudo", "codigo.", nullptr)                                   \
  X(ERR_ENDDATA_BEFORE_DATA, 103, "Declaracao do pseudo codigo ENDDATA", "antes do pseudo DATA.",                     \
    "\nDeclaracao do pseudo codigo ENDDATA antes do pseudo DATA.")                                                    \
  X(ERR_ENDCODE_BEFORE_CODE, 104, "Declaracao do pseudo codigo ENDCODE", "antes do pseudo CODE.",                     \
    "\nDeclaracao do pseudo codigo ENDCODE antes do pseudo CODE.")                                                    \
  X(ERR_NOT_HEX, 105, "Numero nao esta na base hexadecimal.", nullptr, "\nNumero nao esta na base hexadecimal.")      \
  X(ERR_NOT_BINARY, 106, "Numero nao esta na base binaria.", nullptr, "\nNumero nao esta na base binaria.")           \
  X(ERR_DB_WITHOUT_LABEL, 107, "DB deve ser precedido de um LABEL.", nullptr, "\nDB deve ser precedido de um LABEL.") \
  X(ERR_LABEL_POSITION, 108, "Label em posicao invalida.", nullptr,                                                   \
    "\nLABELs devem ser declarados no inicio de uma linha.")                                                          \
  X(ERR_INSTR_POSITION, 109, "Instrucao em posicao invalida.", nullptr, nullptr)                                      \
  X(ERR_CONST_POSITION, 110, "Constante em posicao invalida.", nullptr, nullptr)                                      \
  X(ERR_UNDECLARED_LABEL, 112, "Label nao declarado.", nullptr, "\nLabel nao declarado.")                             \
  X(ERR_RANGE_4, 114, "Constante inferior a -7 ou superior", "a 8.", "\nConstante inferior a -7 ou superior a 8.")    \
  X(ERR_RANGE_8, 115, "Constante inferior a -127 ou superior", "a 128.",                                              \
    "\nConstante inferior a -127 ou superior a 128.")                                                                 \
  X(ERR_RANGE_12, 116, "Constante inferior a -2047 ou superior", "a 2048.",                                           \
    "\nConstante inferior a -2047 ou superior a 2048.")                                                               \
  X(ERR_RANGE_16, 117, "Constante inferior a -32767 ou superior", "a 32768.",                                         \
    "\nConstante inferior a -32767 ou superior a 32768.")                                                             \
  /* No stage raises 118: the code keeps its number and its messages all the same. */                                 \
  X(ERR_BAD_CONSTANT, 118, "Constante invalida.", nullptr, "\nConstante invalida.")                                   \
  X(ERR_FIELD_NOT_FOUND, 119, "Campo n\xE3o encontrado!", nullptr, "\nCampo n\xE3o encontrado!")

enum ErrorCode : int {
#define Z7_ERROR_CODE(name, number, console_first, console_second, status) name = (number),
  Z7_ERROR_TABLE(Z7_ERROR_CODE)
#undef Z7_ERROR_CODE
};

inline constexpr const char* kStatusFileName = "debug.inf";

// What a report is about: an error of the source or the description, which has a code,
// or a file that could not be used, which has a name instead.
enum class ReportKind {
  Coded,         // an error code with its line and text
  OpenFailure,   // a file that does not open
  WriteFailure,  // an output file whose write, flush, close or rename failed
  ReadFailure,   // an input file whose reading failed before its end
  SameFile,      // an output that is one of the run's input files
};

// Where a report about a source line stands: the line, and the token it is about. Pass 1
// holds the line as read and gives the token's byte offset in it; the passes after it hold
// only the stored lines and give the token's index among the tokens of the stored line.
// A place made from a line number alone knows no token (the readers of four-digit texts,
// a tool that asks about a token of no line).
struct Place {
  std::int32_t line = 0;
  std::int32_t source_offset = -1;  // in the line as read, -1 when not known
  std::int32_t stored_token = -1;   // among the tokens of the stored line, -1 when not known

  constexpr Place(std::int32_t line_number = 0) : line(line_number) {}
  static constexpr Place as_read(std::int32_t line, std::int32_t offset) {
    Place p(line);
    p.source_offset = offset;
    return p;
  }
  static constexpr Place stored(std::int32_t line, std::int32_t token) {
    Place p(line);
    p.stored_token = token;
    return p;
  }
};

// One report of a run, before it is written in either form.
struct Report {
  ReportKind kind = ReportKind::Coded;
  int code = 0;           // Coded: the error code
  std::int32_t line = 0;  // Coded: the line number (0 for the readers of four-digit texts)
  std::string text;       // Coded: the token, line or value the error is about
  std::string file;       // a file report: the name of the file
  // Coded: where the token it is about stands (see Place); -1 when not known.
  std::int32_t source_offset = -1;
  std::int32_t stored_token = -1;

  static Report coded(int code, Place at, std::string_view text) {
    return Report{ReportKind::Coded, code,           at.line, std::string(text), std::string(),
                  at.source_offset,  at.stored_token};
  }
  static Report about_file(ReportKind kind, std::string_view file) {
    return Report{kind, 0, 0, std::string(), std::string(file), -1, -1};
  }
  bool operator==(const Report&) const = default;
};

// The text of a report about a file, which its name follows: "ERRO NA ABERTURA DO ARQUIVO ",
// "ERRO NA GRAVACAO DO ARQUIVO ", "ERRO NA LEITURA DO ARQUIVO ",
// "ERRO: ARQUIVO DE SAIDA IGUAL AO DE ENTRADA ".
std::string file_report_text(ReportKind kind);

// The console message lines of a code, each without its line end: none, one or two.
std::vector<std::string_view> console_message(int code);

// Console form on `console`: for a coded report the header, the message lines and two
// empty lines; for a file report its text and one empty line.
void show_error(TextOut& console, const Report& report);
// Status-file form: the text that debug.inf holds for `report`, before its line ends
// become CR LF.
std::string status_text(const Report& report);
// Writes the status-file form: replaces the content of debug.inf. False when debug.inf
// could not be opened or written (the Reporter then keeps the report for the console
// program's standard error).
bool log_error(const Report& report);

class Reporter;

// Opens a file in binary mode ("r" or "w"). On failure reports "ERRO NA ABERTURA DO
// ARQUIVO name" through `rep`, on the console (status_form 0) or into debug.inf
// (status_form non-zero), which sets its error flag to 1, and returns null; on success
// sets the error flag to 0.
FilePtr open_file(int status_form, const std::string& name, const char* mode, Reporter& rep);

// Starts the status file of a debug-mode run: debug.inf := "0". A failure to write it is
// reported as a write failure of debug.inf (and so lost), which sets the error flag.
void init_status_file(Reporter& rep);

// Closes an output file that `rep.open` opened; a failed write, flush, close or rename is
// reported as "ERRO NA GRAVACAO DO ARQUIVO name" in the form of the run's mode. False then.
bool close_output(OutputFile& file, const std::string& name, Reporter& rep);

// After an input has been read to its end: a read error is reported as "ERRO NA LEITURA
// DO ARQUIVO name", on the console (status_form 0) or into debug.inf. False then.
bool check_read(const LineReader& reader, int status_form, const std::string& name, Reporter& rep);

// What a stage reports through: the run's console, its debug mode (which selects the
// report form), its error flag, and the reports written so far.
class Reporter {
 public:
  explicit Reporter(TextOut& console) : console_(console) {}

  int debug_mode = 0;
  int error_flag = 0;

  // The raising convention: log_error in debug mode, show_error otherwise; then the flag.
  // `at` is where the error stands, given where it is raised.
  void report(int code, Place at, std::string_view text) { write(Report::coded(code, at, text), debug_mode); }
  // Writes `report` in the status form when status_form is non-zero, else in the console
  // form, keeps it, and sets the error flag.
  void write(Report report, int status_form);
  // Keeps `report` and sets the error flag without writing it anywhere: where it would
  // go, it would overwrite an input. It is one of status_only().
  void keep(Report report);
  // A progress line (with its line end), written only outside debug mode.
  void progress(std::string_view text);
  // Opens a file, reporting a failure in the form of the run's mode.
  FilePtr open(const std::string& name, const char* mode) { return open_file(debug_mode, name, mode, *this); }
  TextOut& console() { return console_; }
  bool failed() const { return error_flag != 0; }
  // The reports written, in order; a run that stops at its first error has one at most.
  const std::vector<Report>& reports() const { return reports_; }
  // The reports of the status form that nothing shows on the console: outside debug mode
  // those that went to debug.inf alone (the description that does not open); in any mode
  // those that did not reach debug.inf (it could not be written, was refused, or is an
  // input). The console program copies them to standard error.
  const std::vector<Report>& status_only() const { return status_only_; }
  // Hands them over without a copy, which would need memory.
  std::vector<Report> take_status_only() { return std::move(status_only_); }

  // Record and continue (t7tool lint; the assembler never asks for it): a report is kept
  // and written nowhere, and the pass that raised it skips the rest of the line and goes
  // on with the next, so that reports() ends up holding every error of the source.
  void record_and_continue() { recording_ = true; }
  bool recording() const { return recording_; }
  // What a pass asks after each line: true when it goes on with the next. After an error
  // a reporter that records clears the flag and says go on; any other says stop, and the
  // pass returns with the flag set, as the first error always ends a run.
  bool keeps_going() {
    if (error_flag == 0) return true;
    if (!recording_) return false;
    error_flag = 0;
    return true;
  }

 private:
  TextOut& console_;
  std::vector<Report> reports_;
  std::vector<Report> status_only_;
  bool recording_ = false;
};

}  // namespace z7
