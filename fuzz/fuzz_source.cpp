// Fuzz target: the input is the source file PROG.ASM, assembled with the bundled
// instruction set and the listing on; an even-sized input runs in debug mode (every writer
// runs, reports go to debug.inf), an odd-sized one in console mode (the captured console).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sandbox.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  {
    const char* debug = size % 2 == 0 ? "-D" : "";
    z7fuzz::SandboxRun run;
    z7fuzz::write_file("PROG.ASM", source);
    z7fuzz::write_file("z7.isa", z7fuzz::bundled_description());
    z7fuzz::run_assembler({"PROG.ASM", "-l", debug, "z7.isa"});
    z7fuzz::require_only({"PROG.ASM", "z7.isa", "PROG.hex", "PROG.txt", "PROG.sym", "debug.inf"});
  }
  return 0;
}
