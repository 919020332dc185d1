// Records and lists: appending, and first-match lookups through an index that is kept
// beside each list. emplace never replaces an entry, so the first record of a key wins.
#include "core/records.hpp"

namespace z7 {

void InstrList::reset_list() {
  clear();
  by_nome_.clear();
}

InstrDef& InstrList::add_instr(InstrDef def) {
  by_nome_.emplace(def.Nome, size());
  return append(std::move(def));
}

const InstrDef* InstrList::find_instr(std::string_view nome) const {
  auto it = by_nome_.find(nome);
  return it == by_nome_.end() ? nullptr : &(*this)[it->second];
}

SourceLine& LineList::add_line(std::string text, std::int32_t line_number, std::string address) {
  return append(SourceLine{std::move(text), line_number, std::move(address), "0000"});
}

SourceLine& LineList::copy_line(const SourceLine& line) { return append(line); }

void SymbolList::reset_list() {
  clear();
  by_name_.clear();
  by_address_.clear();
}

Symbol& SymbolList::add_symbol(std::string name, std::string address, std::string value) {
  if (name.empty()) {
    if (Symbol* existing = find_symbol_at(address)) {
      existing->value = std::move(value);
      return *existing;
    }
  }
  by_name_.emplace(name, size());
  by_address_.emplace(address, size());
  return append(Symbol{std::move(name), std::move(address), std::move(value)});
}

Symbol* SymbolList::find_symbol(std::string_view name) {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &(*this)[it->second];
}

Symbol* SymbolList::find_symbol_at(std::string_view address) {
  auto it = by_address_.find(address);
  return it == by_address_.end() ? nullptr : &(*this)[it->second];
}

void SymbolList::reindex_addresses() {
  by_address_.clear();
  for (std::size_t i = 0; i < size(); ++i) {
    by_address_.emplace((*this)[i].address, i);
  }
}

}  // namespace z7
