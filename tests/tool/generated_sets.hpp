// Random instruction sets for the t7tool tests: templates of literal digits, register
// slots and constant fields from a fixed seed, the same on every platform.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace z7::tool {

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
// and some not at all. Reg and Const are what fills every placeholder. Up to `most`
// instructions, named I0, I1, ...
inline std::string random_instruction_set(Dice& dice, std::int64_t most = 8) {
  struct Piece {
    const char* marker;  // null for a literal digit
    int digits;
    int last_start;
  };
  const std::vector<Piece> pieces = {{nullptr, 1, 3}, {"-1", 1, 3},  {"-4", 1, 3},
                                     {"-8", 2, 2},    {"-12", 3, 1}, {"-16", 4, 0}};
  std::string text = "$INST\n";
  std::int64_t count = dice.in(1, most);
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
    text += "I" + std::to_string(i) + " - " + std::to_string(registers) + " " + std::to_string(constants) + " 0 1 1 " +
            cod[0] + " " + cod[1] + " " + cod[2] + " " + cod[3] + " P Q S T" + camp + "\n$ENDFLAGS\n";
  }
  return text + "$ENDINST\n";
}

}  // namespace z7::tool
