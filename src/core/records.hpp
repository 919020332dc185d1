// Records shared by every stage of a run: instruction definitions, source lines and
// symbols, each kept in an append-only list in the order of appending. Lookups return
// the first record with the key, through an index kept beside the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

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

struct SourceLine {
  std::string text;          // the line in normal form
  std::int32_t line_number = 0;
  std::string address;       // decimal during pass 1, four hexadecimal digits after it
  std::string code = "0000"; // the encoded word, written by pass 5
};

// A label (non-empty name) or a memory word (empty name).
struct Symbol {
  std::string name;
  std::string address;
  std::string value;
};

// The list shape common to the three kinds of record: records stay where they were
// appended (a deque never moves them), so references handed out stay valid.
template <typename Record>
class RecordList {
 public:
  using const_iterator = typename std::deque<Record>::const_iterator;
  using iterator = typename std::deque<Record>::iterator;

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
  Record& append(Record record) {
    records_.push_back(std::move(record));
    return records_.back();
  }
  void clear() { records_.clear(); }

 private:
  std::deque<Record> records_;
};

// Maps a key to the position of the first record that carried it when it was indexed.
// Heterogeneous lookup is not available for unordered_map in C++20 with std::string keys
// without a custom hash, so the hash is transparent.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using FirstIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

class InstrList : public RecordList<InstrDef> {
 public:
  void reset_list();
  InstrDef& add_instr(InstrDef def);
  const InstrDef* find_instr(std::string_view nome) const;

 private:
  FirstIndex by_nome_;
};

class LineList : public RecordList<SourceLine> {
 public:
  void reset_list() { clear(); }
  SourceLine& add_line(std::string text, std::int32_t line_number, std::string address);
  SourceLine& copy_line(const SourceLine& line);
};

class SymbolList : public RecordList<Symbol> {
 public:
  void reset_list();
  // Appends a labelled symbol, or for the empty name gives the value to the first symbol
  // already at that address. Returns the record that was appended or updated.
  Symbol& add_symbol(std::string name, std::string address, std::string value);
  Symbol* find_symbol(std::string_view name);
  Symbol* find_symbol_at(std::string_view address);
  // The address index follows the address texts; a stage that rewrites addresses in
  // place calls this afterwards.
  void reindex_addresses();

 private:
  FirstIndex by_name_;
  FirstIndex by_address_;
};

}  // namespace z7
