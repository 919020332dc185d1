// What the pass tests compare: lines and symbols as plain rows, reports as values, and the
// two report forms of an error as the bytes they write.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/records.hpp"
#include "diag/errors.hpp"
#include "io/textio.hpp"
#include "temp_dir.hpp"

namespace z7 {

using LineRow = std::tuple<std::string, std::int32_t, std::string>;   // text, line number, address
using SymbolRow = std::tuple<std::string, std::string, std::string>;  // name, address, value

inline std::vector<LineRow> rows(const LineList& list) {
  std::vector<LineRow> out;
  for (const SourceLine& l : list) out.emplace_back(l.text(), l.line_number, l.address);
  return out;
}

inline std::vector<SymbolRow> rows(const SymbolList& list) {
  std::vector<SymbolRow> out;
  for (const Symbol& s : list) out.emplace_back(s.name, s.address, s.value);
  return out;
}

// A report as a failed comparison shows it.
inline void PrintTo(const Report& r, std::ostream* os) {
  *os << "{code " << r.code << ", line " << r.line << ", text \"" << r.text << "\", offset " << r.source_offset
      << ", token " << r.stored_token;
  if (r.kind != ReportKind::Coded) *os << ", file \"" << r.file << "\"";
  *os << "}";
}

inline std::string console_form(int code, std::int32_t line, std::string_view text) {
  TextOut out;
  show_error(out, Report::coded(code, line, text));
  return out.captured();
}

// Overwrites ./debug.inf: call it only after the file under test has been read.
inline std::string status_form(int code, std::int32_t line, std::string_view text) {
  log_error(Report::coded(code, line, text));
  return z7test::read_bytes(kStatusFileName).value_or("<no debug.inf>");
}

}  // namespace z7
