// The three output files: the HEX image of the first 128 code words, the listing and the
// symbol file.
#pragma once

#include <cstddef>
#include <string>

#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

// The HEX image holds the code texts of the first 128 lines of code_lines, whatever their
// addresses.
inline constexpr std::size_t kImageWords = 128;

void write_hex(const std::string& name, const LineList& code_lines, Reporter& rep);
// The records of that image, written to `out`; they stop where error 105 is reported.
void write_hex_records(TextOut& out, const LineList& code_lines, Reporter& rep);
void write_listing(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep);
void write_symbols(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep);

}  // namespace z7
