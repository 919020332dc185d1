// Fuzz target: description and source in one input, the description first, split at
// the first marker line "%%SOURCE%%" (no marker: the whole input is the description and
// the source is empty); listing on, debug mode for an even-sized input, console mode for
// an odd-sized one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sandbox.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kMarker = "\n%%SOURCE%%\n";
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view description = input;
  std::string_view source;
  if (std::size_t at = input.find(kMarker); at != std::string_view::npos) {
    description = input.substr(0, at + 1);
    source = input.substr(at + kMarker.size());
  }
  {
    const char* debug = size % 2 == 0 ? "-D" : "";
    z7fuzz::SandboxRun run;
    z7fuzz::write_file("PROG.ASM", source);
    z7fuzz::write_file("set.isa", description);
    z7fuzz::run_assembler({"PROG.ASM", "-l", debug, "set.isa"});
    z7fuzz::require_only({"PROG.ASM", "set.isa", "PROG.hex", "PROG.txt", "PROG.sym", "debug.inf"});
  }
  return 0;
}
