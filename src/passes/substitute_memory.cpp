// Pass 4: turns the operands after the first of every DB line into memory words of
// symbol_list (empty name, address = line address + operand index, wrapping at 64K
// words). A word at an address that already has an entry replaces that entry's value.
// Reads data_lines; appends to and updates symbol_list. Errors: 117, 105/106.
#include "core/numbers.hpp"
#include "core/text.hpp"
#include "passes/passes.hpp"

namespace z7 {

void add_memory_word(SymbolList& symbol_list, std::string_view token, std::int64_t word_address, Reporter& rep,
                     std::int32_t line) {
  std::optional<std::int32_t> v = parse_constant(token, rep, line);
  if (!v) return;
  if (!fits_word(*v)) return rep.report(ERR_RANGE_16, line, format_number(*v, 16));
  symbol_list.add_symbol("", address_text(word_address), hex_text(*v, 4));
}

void substitute_memory(const InstrList& instr_list, const LineList& data_lines, SymbolList& symbol_list,
                       Reporter& rep) {
  rep.progress("\tSUBSTITUINDO MEMORIA...");
  for (const SourceLine& line : data_lines) {
    std::int64_t k = 0;
    LineTokens t(line.text(), line.shape(), instr_list, rep, line.line_number);
    while (t.next()) {
      if (t.cls != TC_CONSTANT) continue;
      if (t.previous == TC_DB) {
        k = 1;  // the label's own word, set by pass 1 or 2
        continue;
      }
      add_memory_word(symbol_list, t.token, hex_value(line.address) + k, rep, line.line_number);
      if (rep.failed()) [[unlikely]]
        break;
      ++k;
    }
    // A reporter that records goes on with the next line.
    if (rep.failed() && !rep.resume(-1, token_index(line.text(), t.token))) return;
  }
  rep.error_flag = 0;
}

}  // namespace z7
