// The five assembly passes. Pass 1 reads the source into all_lines and symbol_list;
// passes 2 and 3 replace label references by constants and split the lines into
// code_lines and data_lines; pass 4 makes the memory words; pass 5 encodes the code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.hpp"
#include "diag/errors.hpp"

namespace z7 {

// One flag per section directive: ".CODE", ".ENDCODE", ".DATA", ".ENDDATA".
struct SectionMarks {
  int code = 0;
  int endcode = 0;
  int data = 0;
  int enddata = 0;
};

void reset_section_marks(SectionMarks& marks);

// Pass 1.
void preprocess(const std::string& source_name, const InstrList& instr_list, LineList& all_lines,
                SymbolList& symbol_list, SectionMarks& marks, Reporter& rep);
// Pass 1 on a source held in memory (no file is opened).
void preprocess_text(std::string source, const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                     SectionMarks& marks, Reporter& rep);

// Pass 2.
void substitute_pseudo_memory(const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list, Reporter& rep);

// Pass 3.
void substitute_labels(const InstrList& instr_list, LineList& all_lines, LineList& code_lines, LineList& data_lines,
                       SymbolList& symbol_list, Reporter& rep);

// Pass 4.
void substitute_memory(const InstrList& instr_list, const LineList& data_lines, SymbolList& symbol_list, Reporter& rep);
void add_memory_word(SymbolList& symbol_list, std::string_view token, std::int64_t word_address, Reporter& rep,
                     std::int32_t line);

// Pass 5.
using CodeSlots = std::array<std::string, 4>;
void substitute_code(const InstrList& instr_list, LineList& code_lines, Reporter& rep);
void fill_register_slot(std::string_view token, CodeSlots& slots);
void fill_constant_slots(std::string_view token, CodeSlots& slots, Reporter& rep, std::int32_t line);

// A memory word holds a 16-bit value, signed or unsigned.
inline bool fits_word(std::int32_t value) { return value >= -32768 && value <= 65535; }

// An address as four hexadecimal digits: word addresses wrap modulo 0x10000.
std::string address_text(std::int64_t address);

}  // namespace z7
