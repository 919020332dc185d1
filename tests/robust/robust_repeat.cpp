// Repeated runs: 10,000 runs of the driver one after another in one process, cycling
// through a valid program, errors of every pass, an open failure and the usage text.
// Each run must leave the same bytes as the first run of its input (nothing carries over
// between runs); under LeakSanitizer any leaked block fails the process at its exit.
#include <cstdio>
#include <string>
#include <vector>

#include "robust_support.hpp"

namespace {

struct Input {
  const char* name;
  std::string source;  // empty: the source file is not created
  std::vector<std::string> args;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::stoi(argv[1]) : 10000;
  const std::string isa = std::string(Z7_SOURCE_DIR) + "/examples/z7.isa";
  z7robust::FreshDir dir;
  const std::vector<Input> inputs = {
      {"valid_listing_debug", z7robust::program(3, 4), {"P.ASM", "-l", "-D", isa}},
      {"valid_console", z7robust::program(5, 9), {"P.ASM", "-L", "", isa}},
      {"pass1_dup_label", "A: NOP\nA: NOP\n", {"P.ASM", "-l", "-D", isa}},
      {"pass1_bad_hex", "LDL R1,#1GH\n", {"P.ASM", "-l", "", isa}},
      {"pass2_undeclared", "X: DB Y\n", {"P.ASM", "-l", "-D", isa}},
      {"pass3_undeclared", "JMPD NOWHERE\n", {"P.ASM", "-l", "", isa}},
      {"pass4_range", "X: DB #1, #70000\n", {"P.ASM", "-l", "-D", isa}},
      {"pass5_range", "ADDI R1, #100\n", {"P.ASM", "-l", "", isa}},
      {"missing_source", "", {"MISSING.ASM", "-l", "-D", isa}},
      {"missing_description", z7robust::program(1, 1), {"P.ASM", "-l", "", "missing.isa"}},
      {"usage", "", {"P.ASM", "-l"}},
  };
  std::vector<z7robust::RunResult> first(inputs.size());
  int failures = 0;
  for (int r = 0; r < runs; ++r) {
    std::size_t k = static_cast<std::size_t>(r) % inputs.size();
    const Input& in = inputs[k];
    for (const char* f : {"P.ASM", "P.hex", "P.txt", "P.sym", "debug.inf"}) z7robust::fs::remove(f);
    if (!in.source.empty()) z7robust::write_bytes("P.ASM", in.source);
    z7::TextOut console;
    z7::assemble_to(static_cast<int>(in.args.size()), in.args, console);
    z7robust::RunResult result{console.captured(), z7robust::read_bytes("P.hex"), z7robust::read_bytes("P.txt"),
                               z7robust::read_bytes("P.sym")};
    std::optional<std::string> status = z7robust::read_bytes("debug.inf");
    result.console += status.value_or("<no debug.inf>");
    if (r < static_cast<int>(inputs.size())) {
      first[k] = result;
    } else if (result != first[k]) {
      std::fprintf(stderr, "run %d (%s) differs from the first run of its input\n", r, in.name);
      if (++failures > 10) return 1;
    }
  }
  if (failures != 0) return 1;
  std::printf("%d runs, each the same as the first of its input\n", runs);
  return 0;
}
