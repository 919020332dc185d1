// Error codes with their two message forms, the two report writers (console and status
// file "debug.inf"), the opening of files with a reported failure, and the Reporter that
// every stage reports through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/textio.hpp"

namespace z7 {

enum ErrorCode : int {
  ERR_DUP_LABEL = 100,
  ERR_BAD_FORMAT = 101,
  ERR_DUP_DIRECTIVE = 102,
  ERR_ENDDATA_BEFORE_DATA = 103,
  ERR_ENDCODE_BEFORE_CODE = 104,
  ERR_NOT_HEX = 105,
  ERR_NOT_BINARY = 106,
  ERR_DB_WITHOUT_LABEL = 107,
  ERR_LABEL_POSITION = 108,
  ERR_INSTR_POSITION = 109,
  ERR_CONST_POSITION = 110,
  ERR_UNDECLARED_LABEL = 112,
  ERR_RANGE_4 = 114,
  ERR_RANGE_8 = 115,
  ERR_RANGE_12 = 116,
  ERR_RANGE_16 = 117,
  ERR_BAD_CONSTANT = 118,
  ERR_FIELD_NOT_FOUND = 119,
};

inline constexpr const char* kStatusFileName = "debug.inf";

// Console form on `console`: header, message lines, two empty lines.
void show_error(TextOut& console, int code, std::int32_t line, std::string_view text);
// Status-file form: replaces the content of debug.inf; a failure to open it loses the report.
void log_error(int code, std::int32_t line, std::string_view text);

// Opens a file in binary mode ("r" or "w"). On failure reports "ERRO NA ABERTURA DO
// ARQUIVO name" on the console (status_form 0) or into debug.inf (status_form non-zero),
// sets error_flag to 1 and returns null; on success sets error_flag to 0.
FilePtr open_file(int status_form, const std::string& name, const char* mode, int& error_flag, TextOut& console);

// Starts the status file of a debug-mode run: debug.inf := "0".
void init_status_file(int& error_flag, TextOut& console);

// What a stage reports through: the run's console, its debug mode (which selects the
// report form) and its error flag.
class Reporter {
 public:
  explicit Reporter(TextOut& console) : console_(console) {}

  int debug_mode = 0;
  int error_flag = 0;

  // The raising convention: log_error in debug mode, show_error otherwise; then the flag.
  void report(int code, std::int32_t line, std::string_view text);
  // A progress line (with its line end), written only outside debug mode.
  void progress(std::string_view text);
  // Opens a file, reporting a failure in the form of the run's mode.
  FilePtr open(const std::string& name, const char* mode) {
    return open_file(debug_mode, name, mode, error_flag, console_);
  }
  TextOut& console() { return console_; }
  bool failed() const { return error_flag != 0; }

 private:
  TextOut& console_;
};

}  // namespace z7
