// What every subcommand reports: one finding per line, "FILE:LINE: erro|aviso: text";
// the line end of the tool's text, and the writing of text files with it.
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

struct Finding {
  std::int32_t line = 0;
  Severity severity = Severity::Error;
  std::string text;
};

// "FILE:LINE: erro: text" (or "aviso"), without a line end.
// The parts one after the other, in one string grown once.
inline std::string joined(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text += part;
  return text;
}

std::string format_finding(const std::string& file, const Finding& finding);

// "1 one" or "N many"; for 0, `none` when it is given.
std::string counted(std::int64_t n, std::string_view one, std::string_view many, std::string_view none = {});

// True when at least one finding is an error.
bool has_error(const std::vector<Finding>& findings);

// Writes `text` (lines ended with "\n") to the file `name` with the tool's line ends.
bool write_text_file(const std::string& name, std::string_view text);

}  // namespace z7::tool
