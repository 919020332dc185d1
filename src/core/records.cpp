// Records and lists: appending, and first-match lookups through an index that is kept
// beside each list. An insert never replaces an entry, so the first record of a key wins.
#include "core/records.hpp"

namespace z7 {

void FirstIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  for (const Slot& s : old) {
    if (s.position == 0) continue;
    std::size_t i = key_hash(s.word, s.size) & mask();
    while (slots_[i].position != 0) i = (i + 1) & mask();
    slots_[i] = s;
  }
}

void InstrList::reset_list() {
  clear();
  by_nome_.clear();
  prefixes_.fill(0);
}

InstrDef& InstrList::add_instr(InstrDef def) {
  InstrDef& added = append(std::move(def));
  std::size_t bit = prefix_bit(added.Nome);
  prefixes_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  by_nome_.insert(added.Nome, size() - 1, [this](std::size_t at) -> std::string_view { return (*this)[at].Nome; });
  return added;
}

SourceLine& LineList::add_line(std::string_view text, std::int32_t line_number, SmallText address, LineShape shape) {
  return append(SourceLine(text, shape, line_number, std::move(address)));
}

SourceLine& LineList::copy_line(const SourceLine& line) { return append(line); }

void SymbolList::reset_list() {
  clear();
  by_name_.clear();
  by_address_.clear();
  addresses_indexed_ = 0;
}

Symbol& SymbolList::add_symbol(SmallText name, SmallText address, SmallText value) {
  if (name.empty()) {
    if (Symbol* existing = find_symbol_at(address)) {
      existing->value = std::move(value);
      return *existing;
    }
  }
  Symbol& added = append(Symbol{std::move(name), std::move(address), std::move(value)});
  by_name_.insert(added.name, size() - 1, name_at());
  return added;
}

Symbol* SymbolList::find_symbol(std::string_view name) {
  std::int64_t i = by_name_.find(name, name_at());
  return i < 0 ? nullptr : &(*this)[static_cast<std::size_t>(i)];
}

Symbol* SymbolList::find_symbol_at(std::string_view address) {
  for (; addresses_indexed_ < size(); ++addresses_indexed_) {
    by_address_.insert((*this)[addresses_indexed_].address, addresses_indexed_, address_at());
  }
  std::int64_t i = by_address_.find(address, address_at());
  return i < 0 ? nullptr : &(*this)[static_cast<std::size_t>(i)];
}

void SymbolList::reindex_addresses() {
  by_address_.clear();
  addresses_indexed_ = 0;
}

}  // namespace z7
