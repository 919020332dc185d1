// The three output files: the HEX image of the first 128 code words, the listing and the
// symbol file.
#pragma once

#include <string>

#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

void write_hex(const std::string& name, const LineList& code_lines, Reporter& rep);
void write_listing(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep);
void write_symbols(const std::string& name, const LineList& code_lines, const SymbolList& symbol_list, Reporter& rep);

}  // namespace z7
