// The five assembly passes and the run of all five. Pass 1 reads the source into all_lines
// and symbol_list; passes 2 and 3 replace label references by constants and split the lines
// into code_lines and data_lines; pass 4 makes the memory words; pass 5 encodes the code.
// The encoding rules they share with t7tool are in passes/encoding.hpp.
#pragma once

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

// What the passes of one assembly build, beside the instruction list they read: every
// stored line, the code and data lines split from them, the symbols (labels and memory
// words) and the section marks of pass 1.
struct Assembly {
  LineList all_lines;
  LineList code_lines;
  LineList data_lines;
  SymbolList symbol_list;
  SectionMarks marks;
};

// Where pass 1 reads the source: a file, opened through the reporter when the pass begins
// (a failure to open it is the pass's error), or a text held in memory.
struct SourceInput {
  bool in_memory = false;
  std::string name;     // the file's name
  std::string content;  // the text, when in memory

  static SourceInput file(std::string name) { return SourceInput{false, std::move(name), std::string()}; }
  static SourceInput text(std::string content) { return SourceInput{true, std::string(), std::move(content)}; }
};

// Passes 1 to 5 in order, each checked before the next begins: stops after the first pass
// that reports an error, leaving the lists as that pass left them.
void run_passes(const InstrList& instr_list, SourceInput source, Assembly& run, Reporter& rep);

// Pass 1.
// The source's own folding before a line is tokenized: the letters "a".."z" become
// upper case, every other byte stays.
void uppercase_source(std::string& line);

void preprocess(SourceInput source, const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list,
                SectionMarks& marks, Reporter& rep);

// Pass 2.
void substitute_pseudo_memory(const InstrList& instr_list, LineList& all_lines, SymbolList& symbol_list, Reporter& rep);

// Pass 3.
void substitute_labels(const InstrList& instr_list, LineList& all_lines, LineList& code_lines, LineList& data_lines,
                       SymbolList& symbol_list, Reporter& rep);

// Pass 4.
void substitute_memory(const InstrList& instr_list, const LineList& data_lines, SymbolList& symbol_list, Reporter& rep);
// The memory word of a DB operand at `word_address`; false after a report at `at`.
bool add_memory_word(SymbolList& symbol_list, std::string_view token, std::int64_t word_address, Reporter& rep,
                     Place at);

// Pass 5, with the template language of passes/encoding.hpp.
void substitute_code(const InstrList& instr_list, LineList& code_lines, Reporter& rep);

}  // namespace z7
