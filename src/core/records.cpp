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
  nomes_ = 0;
  prefixes_.fill(0);
}

void InstrList::grow_index() {
  std::vector<NomeSlot> old;
  old.swap(by_nome_);
  by_nome_.assign(old.empty() ? 64 : old.size() * 2, NomeSlot{});
  const std::size_t mask = by_nome_.size() - 1;
  for (const NomeSlot& s : old) {
    if (s.def == nullptr) continue;
    std::size_t i = key_hash(s.word, s.size) & mask;
    while (by_nome_[i].def != nullptr) i = (i + 1) & mask;
    by_nome_[i] = s;
  }
}

InstrDef& InstrList::add_instr(InstrDef def) {
  InstrDef& added = append(std::move(def));
  std::size_t bit = prefix_bit(added.Nome);
  prefixes_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  if (find_indexed(added.Nome) != nullptr) return added;  // the first of a Nome stays
  if ((nomes_ + 1) * 2 > by_nome_.size()) grow_index();
  const std::uint64_t word = key_word(added.Nome);
  const std::size_t mask = by_nome_.size() - 1;
  std::size_t i = key_hash(word, added.Nome.size()) & mask;
  while (by_nome_[i].def != nullptr) i = (i + 1) & mask;
  by_nome_[i] = NomeSlot{word, added.Nome.size(), &added};
  ++nomes_;
  return added;
}

const InstrDef* InstrList::find_indexed(std::string_view nome) const {
  if (by_nome_.empty()) return nullptr;
  const std::uint64_t word = key_word(nome);
  const std::size_t n = nome.size();
  const std::size_t mask = by_nome_.size() - 1;
  for (std::size_t i = key_hash(word, n) & mask; by_nome_[i].def != nullptr; i = (i + 1) & mask) {
    const NomeSlot& s = by_nome_[i];
    if (s.word == word && s.size == n && (n <= 8 || s.def->Nome == nome)) return s.def;
  }
  return nullptr;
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
