// Records and lists: appending, and first-match lookups through an index that is kept
// beside each list. An insert never replaces an entry, so the first record of a key wins.
#include "core/records.hpp"

namespace z7 {

void InstrList::reset_list() {
  clear();
  // The index holds pointers to the records just destroyed, so it must be emptied with them.
  by_nome_.clear();
  prefixes_.fill(0);
}

InstrDef& InstrList::add_instr(InstrDef def) {
  InstrDef& added = append(std::move(def));
  std::size_t bit = prefix_bit(added.Nome);
  // find_instr gives up when this bit is clear, so a record indexed without it would never be
  // found. "MOV" gives 77 * 64 + 15 = 4943: word 77, bit 15.
  prefixes_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  by_nome_.insert(added.Nome, &added, nome_of);
  return added;
}

const InstrDef* InstrList::find_indexed(std::string_view nome) const { return by_nome_.find(nome, nome_of); }

SourceLine& LineList::add_line(std::string_view text, std::int32_t line_number, SmallText address, LineShape shape) {
  return append(SourceLine(text, shape, line_number, std::move(address)));
}

SourceLine& LineList::copy_line(const SourceLine& line) { return append(line); }

void SymbolList::reset_list() {
  clear();
  by_name_.clear();
  by_address_.clear();
}

Symbol& SymbolList::add_symbol(SmallText name, SmallText address, SmallText value) {
  if (name.empty()) {
    // With no symbol at the address yet, control falls through and a nameless record is appended.
    if (Symbol* existing = find_symbol_at(address)) {
      existing->value = std::move(value);
      return *existing;
    }
  }
  Symbol& added = append(Symbol{std::move(name), std::move(address), std::move(value)});
  // Must follow the append: size() - 1 is then the new record's position, stored plus one because
  // 0 marks an empty slot.
  by_name_.insert(added.name, value_of(size() - 1), name_at());
  by_address_.insert(added.address, value_of(size() - 1), address_at());
  return added;
}

Symbol* SymbolList::find_symbol(std::string_view name) { return symbol_of(by_name_.find(name, name_at())); }

Symbol* SymbolList::find_symbol_at(std::string_view address) {
  return symbol_of(by_address_.find(address, address_at()));
}

void SymbolList::reindex_addresses() {
  by_address_.clear();
  // List order keeps the first symbol winning when addresses repeat.
  for (std::size_t i = 0; i < size(); ++i) by_address_.insert((*this)[i].address, value_of(i), address_at());
}

}  // namespace z7
