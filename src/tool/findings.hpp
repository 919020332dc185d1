// What t7tool's commands report, as one value: a finding of check, of the HEX reader, of
// lint and of run alike, with its place, its notes and the fixes its ajuda names; check's
// one-line form of it ("FILE:LINE: erro|aviso: text"); the line end of the tool's text, and
// the writing of text files with it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "io/file.hpp"
#include "io/textio.hpp"

namespace z7::tool {

// t7tool's own text (findings, help, usage, explanations, disassembly, grammars, and what
// any new subcommand prints or writes as text) ends its lines as the platform does: LF, or
// CR LF on Windows. Its stages build text with "\n"; every writer of it is a
// TextOut(kToolLineEnd): the two streams of a run, and write_text_file. The assembler's
// outputs keep CR LF, and so do the memory images of write_image, which go out as bytes.
inline constexpr LineEnd kToolLineEnd = kPlatformLineEnd;

enum class Severity { Error, Warning };

// "erro" or "aviso": how every form of a finding names its severity.
std::string_view severity_name(Severity severity);

// The edit that an ajuda names when there is exactly one sure replacement: the characters
// [column, end_column) of `line` written as `text` (end_column == column: `text` goes in
// before column). Columns count the characters of the line as read, as a finding's do.
struct Fix {
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::int32_t end_column = 0;
  std::string text;
};

// One ajuda line: what to write instead, in words, and the fixes it names, each a sure edit
// on its own (the words are their label): none when the words do not name exactly one
// replacement, two when they name the same one at two places of the line.
struct Help {
  std::string text;
  std::vector<Fix> fixes;
};

struct Finding {
  Severity severity = Severity::Error;
  // lint's: an erro's code (the assembler's number, "abertura" or "leitura") or an aviso's
  // id; empty where the command has none (check, the HEX reader).
  std::string code;
  std::string file;  // lint's: its file (check's writer is given the file)
  std::int32_t line = 0;
  std::int32_t column = 0;      // from 1; 0: about its whole line
  std::int32_t end_column = 0;  // past its last character (the end of its token)
  std::string message;
  std::vector<std::string> notes;
  std::vector<Help> help;   // in the order the text form prints them
  bool echo = false;        // about a source line, which the text form shows under it
  std::string source_line;  // that line as read
};

// A finding about line `line` as a whole.
Finding line_finding(std::int32_t line, Severity severity, std::string message);

// The parts one after the other, in one string grown once.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text += part;
  return text;
}

// "FILE:LINE: erro: text" (or "aviso"), without a line end.
std::string format_finding(const std::string& file, const Finding& finding);

// "1 one" or "N many"; for 0, `none` when it is given.
std::string counted(std::int64_t n, std::string_view one, std::string_view many, std::string_view none = {});

// True when at least one finding is an error.
bool has_error(const std::vector<Finding>& findings);

// Writes `text` (lines ended with "\n") to the file `name` with the tool's line ends.
bool write_text_file(const std::string& name, std::string_view text);

}  // namespace z7::tool
