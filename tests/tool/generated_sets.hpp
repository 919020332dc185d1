// Random instruction sets for the t7tool tests, from a fixed seed: the round trip of the
// disassembler and the test vectors read the same generator.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace t7test {

// Random choices from a fixed seed: std::mt19937 gives the same numbers everywhere, and
// only its raw output is used.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  std::int64_t in(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool one_in(int n) { return in(1, n) == 1; }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(in(0, static_cast<std::int64_t>(v.size()) - 1))];
  }

 private:
  std::mt19937 rng_;
};

// An instruction set of random templates: literal digits, register slots and constant
// fields in every place they can stand, slot names written out in any order, some twice
// and some not at all. Reg and Const are what fills every placeholder. With teacher_names
// some are named as the relative jumps, some take a label (Label 1), a few are written in
// lower case or take two words; without, the draws are those of the first version.
inline std::string random_instruction_set(Dice& dice, bool teacher_names = false) {
  struct Piece {
    const char* marker;  // null for a literal digit
    int digits;
    int last_start;
  };
  const std::vector<Piece> pieces = {{nullptr, 1, 3}, {"-1", 1, 3},  {"-4", 1, 3},
                                     {"-8", 2, 2},    {"-12", 3, 1}, {"-16", 4, 0}};
  std::string text = "$INST\n";
  std::int64_t count = dice.in(1, 8);
  for (std::int64_t i = 0; i < count; ++i) {
    std::vector<std::string> cod;
    int registers = 0;
    std::array<int, 4> per_kind{};
    while (cod.size() < 4) {
      const Piece& p = dice.pick(pieces);
      int start = static_cast<int>(cod.size());
      if (start > p.last_start || start + p.digits > 4) continue;
      if (p.marker == nullptr) {
        cod.push_back(std::string(1, "0123456789ABCDEF"[dice.in(0, 15)]));
        continue;
      }
      cod.push_back(p.marker);
      for (int d = 1; d < p.digits; ++d) cod.push_back(std::string(1, "0123456789ABCDEF"[dice.in(0, 15)]));
      std::string marker = p.marker;
      if (marker == "-1") ++registers;
      if (marker == "-4") ++per_kind[0];
      if (marker == "-8") ++per_kind[1];
      if (marker == "-12") ++per_kind[2];
      if (marker == "-16") ++per_kind[3];
    }
    // One constant fills one field of each kind, so the kind with most fields decides.
    int constants = *std::max_element(per_kind.begin(), per_kind.end());
    const std::vector<std::string> names = {"P", "Q", "S", "T"};
    std::string camp;
    for (int k = 0; k < 4; ++k) camp += " " + (dice.one_in(3) ? names[static_cast<std::size_t>(k)] : dice.pick(names));
    std::string name = "I" + std::to_string(i);
    std::string label_and_size = " 0 1 1 ";
    if (teacher_names) {
      // The six relative jumps (a name may come twice), a lower-case name, two words.
      static const std::vector<std::string> jumps = {"JMPD", "JSRD", "JND", "JZD", "JCD", "JVD"};
      if (dice.one_in(3)) name = dice.pick(jumps);
      if (dice.one_in(15)) name = "i" + std::to_string(i);
      label_and_size = dice.one_in(5) ? " 0 " : " 1 ";
      label_and_size += dice.one_in(15) ? "2 1 " : "1 1 ";
    }
    text.append(name).append(" - ").append(std::to_string(registers)).append(" ").append(std::to_string(constants));
    text.append(label_and_size).append(cod[0]).append(" ").append(cod[1]).append(" ").append(cod[2]).append(" ");
    text.append(cod[3]).append(" P Q S T").append(camp).append("\n$ENDFLAGS\n");
  }
  return text + "$ENDINST\n";
}

}  // namespace t7test
