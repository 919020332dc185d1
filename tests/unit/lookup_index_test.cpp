// The indexes beside the lists match keys of up to 8 bytes by their bytes alone and longer
// keys against the record: keys of every length that differ in one byte only, each found
// as itself and never as its neighbour, with the first record of a key winning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.hpp"

namespace z7 {
namespace {

// For each length 1..20 a base key and the keys that differ from it in exactly one
// position, so that every byte of every length must count.
std::vector<std::string> near_keys() {
  std::vector<std::string> keys{""};
  for (std::size_t n = 1; n <= 20; ++n) {
    std::string base;
    for (std::size_t i = 0; i < n; ++i) base.push_back(static_cast<char>('A' + i));
    keys.push_back(base);
    for (std::size_t i = 0; i < n; ++i) {
      std::string k = base;
      k[i] = '#';
      keys.push_back(k);
    }
  }
  return keys;
}

TEST(LookupIndex, InstructionsOfEveryKeyLength) {
  const std::vector<std::string> keys = near_keys();
  InstrList list;
  for (const std::string& k : keys) {
    InstrDef def;
    def.Nome = k;
    list.add_instr(def);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key " + keys[i]);
    EXPECT_EQ(list.find_instr(keys[i]), &list[i]);
    // The key with one byte more and the key with its last byte changed are not indexed.
    EXPECT_EQ(list.find_instr(keys[i] + "~"), nullptr);
    if (!keys[i].empty()) {
      EXPECT_EQ(list.find_instr(keys[i].substr(0, keys[i].size() - 1) + "~"), nullptr);
    }
  }
}

TEST(LookupIndex, SymbolsOfEveryKeyLengthFirstWins) {
  const std::vector<std::string> keys = near_keys();
  SymbolList list;
  // Each name twice; the address of a symbol is its name too, so both indexes see every length.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& k : keys) {
      if (k.empty()) continue;
      list.add_symbol(k, k, round == 0 ? "0001" : "0002");
    }
  }
  for (const std::string& k : keys) {
    if (k.empty()) continue;
    SCOPED_TRACE("key " + k);
    Symbol* by_name = list.find_symbol(k);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->name, k);
    EXPECT_EQ(by_name->value, "0001");
    EXPECT_EQ(list.find_symbol_at(k), by_name);
    EXPECT_EQ(list.find_symbol(k + "~"), nullptr);
    EXPECT_EQ(list.find_symbol_at(k + "~"), nullptr);
  }
}

}  // namespace
}  // namespace z7
