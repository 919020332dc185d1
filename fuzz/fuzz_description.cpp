// Fuzz target: the input is the description file set.isa, read with the bundled example
// program as source and the listing on; debug mode for an even-sized input, console mode
// for an odd-sized one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sandbox.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view description(reinterpret_cast<const char*>(data), size);
  {
    const char* debug = size % 2 == 0 ? "-D" : "";
    z7fuzz::SandboxRun run;
    z7fuzz::write_file("PROG.ASM", z7fuzz::bundled_source());
    z7fuzz::write_file("set.isa", description);
    z7fuzz::run_assembler({"PROG.ASM", "-L", debug, "set.isa"});
    z7fuzz::require_only({"PROG.ASM", "set.isa", "PROG.hex", "PROG.txt", "PROG.sym", "debug.inf"});
  }
  return 0;
}
