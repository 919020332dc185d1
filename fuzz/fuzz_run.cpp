// Fuzz target: the simulator. The input is a description (its effect lines as random as
// the rest) and, after a marker line "%%WORDS%%", the words of a program, high byte
// first, loaded as an image; the last bytes of the input also give port 0 its inputs.
// The program runs to a step limit on a machine with its fused steps and on one without:
// both must stop alike and leave the same state. Then steps are undone and done again.
// Any crash, sanitizer report or difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/simulator.hpp"

namespace {

constexpr std::uint64_t kSteps = 4000;

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_run: %s\n", what);
  std::abort();
}

struct Seen {
  z7::sim::Stop stop;
  std::array<std::uint16_t, 16> regs;
  std::uint16_t pc, sp;
  bool z, n, c, v;
  std::uint64_t steps;
  std::size_t outputs;
  std::vector<z7::sim::MemoryChange> memory;
};

Seen seen(const z7::sim::Machine& m, z7::sim::Stop s) {
  const z7::sim::FlagValues f = m.flags();
  return Seen{s, m.registers(), m.pc(), m.sp(), f.z, f.n, f.c, f.v, m.steps(), m.outputs().size(), m.changed_memory()};
}

bool same(const Seen& a, const Seen& b) {
  if (a.memory.size() != b.memory.size()) return false;
  for (std::size_t i = 0; i < a.memory.size(); ++i) {
    if (a.memory[i].address != b.memory[i].address || a.memory[i].after != b.memory[i].after) return false;
  }
  return a.stop == b.stop && a.regs == b.regs && a.pc == b.pc && a.sp == b.sp && a.z == b.z && a.n == b.n &&
         a.c == b.c && a.v == b.v && a.steps == b.steps && a.outputs == b.outputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kMarker = "\n%%WORDS%%\n";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view description = input;
  std::string_view program;
  if (std::size_t at = input.find(kMarker); at != std::string_view::npos) {
    description = input.substr(0, at + 1);
    program = input.substr(at + kMarker.size());
  }
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i + 1 < program.size(); i += 2) {
    words.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(program[i]) << 8 |
                                               static_cast<unsigned char>(program[i + 1])));
  }
  std::vector<std::uint16_t> inputs(words.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(words.size(), 8)),
                                    words.end());

  const std::string text(description);
  z7::sim::Machine fused(text, true);
  z7::sim::Machine plain(text, false);
  fused.set_history(size % 3 == 0 ? 0 : 64);
  plain.set_history(0);
  for (z7::sim::Machine* m : {&fused, &plain}) {
    m->load_image(words);
    m->set_input(0, inputs);
  }
  const Seen a = seen(fused, fused.run(kSteps));
  const Seen b = seen(plain, plain.run(kSteps));
  require(a.steps <= kSteps, "more steps than the limit");
  require(same(a, b), "the fused steps and the effects' programs differ");

  // Undone and done again, the steps give the same machine.
  std::uint64_t undone = 0;
  while (undone < 40 && fused.undo()) ++undone;
  require(fused.steps() == a.steps - undone, "undo lost count of the steps");
  if (undone > 0) {
    z7::sim::Stop s = z7::sim::Stop::None;
    for (std::uint64_t k = 0; k < undone && (s == z7::sim::Stop::None); ++k) s = fused.step();
    if (s == z7::sim::Stop::None) s = fused.stopped();
    require(fused.steps() == a.steps, "the steps done again are not as many");
    require(same(seen(fused, a.stop), a), "the steps done again differ");
  }
  return 0;
}
