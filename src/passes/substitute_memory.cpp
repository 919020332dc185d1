// Pass 4: turns the operands after the first of every DB line into memory words of
// symbol_list (empty name, address = line address + operand index, wrapping at 64K
// words). A word at an address that already has an entry replaces that entry's value.
// Reads data_lines; appends to and updates symbol_list. Errors: 117, 105/106.
#include "core/numbers.hpp"
#include "core/text.hpp"
#include "passes/passes.hpp"
#include "passes/words.hpp"

namespace z7 {

bool add_memory_word(SymbolList& symbol_list, std::string_view token, std::int64_t word_address, Reporter& rep,
                     Place at) {
  std::optional<std::int32_t> v = parse_constant(token, rep, at);
  if (!v) return !rep.failed();  // no number, and no word: false when the digits were reported
  if (!fits_word(*v)) {
    rep.report(ERR_RANGE_16, at, format_number(*v, 16));
    return false;
  }
  symbol_list.add_symbol("", address_text(word_address), hex_text(*v, 4));
  return true;
}

namespace {

// The memory words of one DB line. False after a report, with the words before it made.
bool add_line_words(const InstrList& instr_list, const SourceLine& line, SymbolList& symbol_list, Reporter& rep) {
  std::int64_t k = 0;
  LineTokens t(line.text(), line.shape(), instr_list, rep, line.line_number);
  while (t.next()) {
    if (t.cls != TC_CONSTANT) continue;
    if (t.previous == TC_DB) {
      k = 1;  // the label's own word, set by pass 1 or 2
      continue;
    }
    if (!add_memory_word(symbol_list, t.token, hex_value(line.address) + k, rep, t.place())) return false;
    ++k;
  }
  // The tokens ran out, or classifying one reported an error.
  return !rep.failed();
}

}  // namespace

void substitute_memory(const InstrList& instr_list, const LineList& data_lines, SymbolList& symbol_list,
                       Reporter& rep) {
  rep.progress("\tSUBSTITUINDO MEMORIA...");
  for (const SourceLine& line : data_lines) {
    // When the pass goes on after an error, the words of the line before it stay.
    add_line_words(instr_list, line, symbol_list, rep);
    if (!rep.keeps_going()) return;
  }
}

}  // namespace z7
