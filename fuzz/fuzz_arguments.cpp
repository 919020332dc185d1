// Fuzz target: the argument strings. The input is split at NUL bytes into up to six
// strings, which are the argument vector (so its length varies too). The working
// directory holds PROG.ASM (the bundled example), z7.isa (the bundled set) and sub/S.ASM.
// Inputs that name a path outside the directory (absolute, or with "..") are skipped:
// the outputs are named after the source, and the run must stay in the sandbox.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> argv;
  while (argv.size() < 6) {
    std::size_t nul = input.find('\0');
    argv.emplace_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input.remove_prefix(nul + 1);
  }
  if (size == 0) argv.clear();
  for (const std::string& a : argv) {
    if (!a.empty() && a.front() == '/') return 0;
    if (a.find("..") != std::string::npos) return 0;
  }
  z7fuzz::SandboxRun run;
  z7fuzz::write_file("PROG.ASM", z7fuzz::bundled_source());
  z7fuzz::write_file("z7.isa", z7fuzz::bundled_description());
  std::filesystem::create_directory("sub");
  z7fuzz::write_file("sub/S.ASM", z7fuzz::bundled_source());
  z7fuzz::run_assembler(argv);
  return 0;
}
