// Records shared by every stage of a run: instruction definitions, source lines and
// symbols, each kept in an append-only list in the order of appending. Lookups return
// the first record with the key, through an index kept beside the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/line_shape.hpp"
#include "core/record_store.hpp"
#include "core/small_text.hpp"

namespace z7 {

// One instruction of the instruction-set description; the field names are those of the
// description format. Cod1..Cod4 are the initial texts of code slots 1 to 4, ord1..ord4
// the names of those slots, camp1..camp4 the slot names in output order.
struct InstrDef {
  std::string Nome;
  std::string Sim;
  std::int32_t Reg = 0;
  std::int32_t Const = 0;
  std::int32_t Label = 0;
  std::int32_t Palvras = 0;
  std::int32_t Clock = 0;
  std::string Cod1, Cod2, Cod3, Cod4;
  std::string ord1, ord2, ord3, ord4;
  std::string camp1, camp2, camp3, camp4;
};

// The texts are SmallText: a run keeps one record per source line in two or three lists,
// and nearly every field (a line in normal form, a label, an address) fits its 15 places.
// The text and its shape are written together, through the constructor or set_text: a
// shape kept beside a text it does not describe would hand the passes wrong classes.
class SourceLine {
 public:
  SourceLine() = default;
  SourceLine(std::string_view text, LineShape shape, std::int32_t line_number, SmallText address)
      : text_(text), shape_(shape.bits()), line_number(line_number), address(std::move(address)) {}

  // The line in normal form.
  const SmallText& text() const { return text_; }
  // The classes of the text's tokens when a pass has learnt them, unknown otherwise.
  LineShape shape() const { return LineShape(shape_); }
  // `text` may be a view into the line's own text.
  void set_text(std::string_view text, LineShape shape) {
    text_ = text;
    shape_ = shape.bits();
  }

 private:
  // Declared first, so that the record packs into 56 bytes.
  SmallText text_;
  std::uint32_t shape_ = 0;

 public:
  std::int32_t line_number = 0;
  SmallText address;        // decimal during pass 1, four hexadecimal digits after it
  SmallText code = "0000";  // the encoded word, written by pass 5
};

// A label (non-empty name) or a memory word (empty name).
struct Symbol {
  SmallText name;
  SmallText address;
  SmallText value;
};

// The list shape common to the three kinds of record: records stay where they were
// appended (the store never moves them), so references handed out stay valid.
template <typename Record>
class RecordList {
 public:
  using const_iterator = typename RecordStore<Record>::const_iterator;
  using iterator = typename RecordStore<Record>::iterator;

  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }
  Record* first() { return records_.empty() ? nullptr : &records_.front(); }
  Record* last() { return records_.empty() ? nullptr : &records_.back(); }
  const Record* last() const { return records_.empty() ? nullptr : &records_.back(); }
  iterator begin() { return records_.begin(); }
  iterator end() { return records_.end(); }
  const_iterator begin() const { return records_.begin(); }
  const_iterator end() const { return records_.end(); }
  Record& operator[](std::size_t i) { return records_[i]; }
  const Record& operator[](std::size_t i) const { return records_[i]; }

 protected:
  Record& append(Record&& record) { return records_.emplace_back(std::move(record)); }
  Record& append(const Record& record) { return records_.emplace_back(record); }
  void clear() { records_.clear(); }

 private:
  RecordStore<Record> records_;
};

// Keys are short (mnemonics, label names, four-digit addresses). key_word stands for a
// key of up to 8 bytes by the bytes themselves, read as one or two overlapping words, so
// that two keys of the same length have the same word only when they are equal; a longer
// key is mixed into the word eight bytes at a time. key_hash spreads word and length.
inline std::uint64_t key_word(std::string_view key) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  auto load32 = [](const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return std::uint64_t{w};
  };
  auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
  const char* p = key.data();
  std::size_t n = key.size();
  if (n >= 4 && n <= 8) return load32(p) | load32(p + n - 4) << 32;
  if (n < 4) return n == 0 ? 0 : byte(p[0]) | byte(p[n / 2]) << 8 | byte(p[n - 1]) << 16;
  std::uint64_t h = 0;
  for (; n > 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t w;
  std::memcpy(&w, p + n - 8, sizeof w);
  return (h ^ w) * kMul;
}

inline std::uint32_t key_hash(std::uint64_t word, std::size_t size) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (word ^ (std::uint64_t{size} << 56)) * kMul;
  h ^= h >> 29;
  h *= kMul;
  return static_cast<std::uint32_t>(h >> 32);
}

// Maps a key text to what stands for the first record that carried it when it was
// indexed: a Value (a record's pointer, or a position + 1) of which Value{} means none.
// Open addressing with linear probing: a slot holds the key's word and length and the
// value, so a key of up to 8 bytes (an address, a mnemonic, most labels) is matched in
// the slot alone; a longer key is compared with the record's own field, so no key is
// stored twice.
template <typename Value>
class FirstIndex {
 public:
  // The value first indexed under `key`, or Value{}. `key_at(value)` gives the key text
  // of the record that the value stands for.
  template <typename KeyAt>
  Value find(std::string_view key, const KeyAt& key_at) const {
    if (slots_.empty()) return Value{};
    const std::uint64_t word = key_word(key);
    for (std::size_t i = key_hash(word, key.size()) & mask(); slots_[i].value != Value{}; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (matches(s, word, key, key_at)) return s.value;
    }
    return Value{};
  }

  // Indexes `value` under `key` unless the key is indexed already (the first wins).
  template <typename KeyAt>
  void insert(std::string_view key, Value value, const KeyAt& key_at) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    const std::uint64_t word = key_word(key);
    std::size_t i = key_hash(word, key.size()) & mask();
    for (; slots_[i].value != Value{}; i = (i + 1) & mask()) {
      if (matches(slots_[i], word, key, key_at)) return;
    }
    slots_[i] = Slot{word, static_cast<std::uint32_t>(key.size()), value};
    ++count_;
  }

  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  // Key lengths are held in 32 bits: a key of 4 GB is beyond any run's memory.
  struct Slot {
    std::uint64_t word = 0;
    std::uint32_t size = 0;
    Value value{};  // Value{} marks an empty slot
  };

  template <typename KeyAt>
  static bool matches(const Slot& s, std::uint64_t word, std::string_view key, const KeyAt& key_at) {
    if (s.word != word || s.size != key.size()) return false;
    return key.size() <= 8 || key_at(s.value) == key;
  }

  std::size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.value == Value{}) continue;
      std::size_t i = key_hash(s.word, s.size) & mask();
      while (slots_[i].value != Value{}) i = (i + 1) & mask();
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

class InstrList : public RecordList<InstrDef> {
 public:
  // Empties the list and its index; a run loads its instruction set into a fresh list.
  void reset_list();
  InstrDef& add_instr(InstrDef def);
  const InstrDef* find_instr(std::string_view nome) const {
    std::size_t bit = prefix_bit(nome);
    if ((prefixes_[bit / 64] >> (bit % 64) & 1u) == 0) return nullptr;
    return find_indexed(nome);
  }

 private:
  const InstrDef* find_indexed(std::string_view nome) const;
  static std::string_view nome_of(const InstrDef* def) { return def->Nome; }

  // Most tokens a source line holds are not mnemonics. A bit per pair of first and
  // second character (folded to 64 values) that some Nome begins with turns most of
  // them away before the index is asked.
  static std::size_t prefix_bit(std::string_view text) {
    std::size_t first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    std::size_t second = text.size() < 2 ? 0 : static_cast<unsigned char>(text[1]) & 63u;
    return first * 64 + second;
  }

  // The records themselves: a probe for a short mnemonic touches nothing but the slot.
  FirstIndex<const InstrDef*> by_nome_;
  std::array<std::uint64_t, 256> prefixes_{};
};

class LineList : public RecordList<SourceLine> {
 public:
  SourceLine& add_line(std::string_view text, std::int32_t line_number, SmallText address,
                       LineShape shape = LineShape());
  SourceLine& copy_line(const SourceLine& line);
};

class SymbolList : public RecordList<Symbol> {
 public:
  // Empties the list and its indexes; a run fills the fresh list of its Assembly.
  void reset_list();
  // Appends a labelled symbol, or for the empty name gives the value to the first symbol
  // already at that address. Returns the record that was appended or updated.
  Symbol& add_symbol(SmallText name, SmallText address, SmallText value);
  Symbol* find_symbol(std::string_view name);
  Symbol* find_symbol_at(std::string_view address);
  // The address index follows the address texts; a stage that rewrites addresses in
  // place calls this afterwards.
  void reindex_addresses();

 private:
  // The values are positions + 1, half the size of a pointer: the symbol indexes are
  // the largest tables of a run.
  auto name_at() const {
    return [this](std::uint32_t v) -> std::string_view { return (*this)[v - 1].name; };
  }
  auto address_at() const {
    return [this](std::uint32_t v) -> std::string_view { return (*this)[v - 1].address; };
  }
  static std::uint32_t value_of(std::size_t position) { return static_cast<std::uint32_t>(position + 1); }
  Symbol* symbol_of(std::uint32_t value) { return value == 0 ? nullptr : &(*this)[value - 1]; }

  FirstIndex<std::uint32_t> by_name_;
  // Follows the address texts: a symbol is indexed when it is appended, and every symbol
  // again when the addresses are rewritten.
  FirstIndex<std::uint32_t> by_address_;
};

}  // namespace z7
