// Helpers of the robustness tests: files as bytes, a fresh working directory, the
// distinct programs the repeated and concurrent runs assemble, and one run of the driver
// with its console captured.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "entry/driver.hpp"

namespace z7robust {

namespace fs = std::filesystem;

inline std::optional<std::string> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Makes a fresh directory under the system's temporary folder and enters it; the
// directory is removed when the object goes.
class FreshDir {
 public:
  FreshDir() {
    std::string pattern = (fs::temp_directory_path() / "z7robust-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    fs::current_path(dir_);
  }
  ~FreshDir() {
    std::error_code ec;
    fs::current_path(dir_.parent_path(), ec);
    fs::remove_all(dir_, ec);
  }
  FreshDir(const FreshDir&) = delete;
  FreshDir& operator=(const FreshDir&) = delete;

 private:
  fs::path dir_;
};

// A program for the bundled instruction set that differs with (a, b): its table holds
// a and b, and its loop count comes from b. Every seventh b names an undeclared label,
// so error runs are mixed in.
inline std::string program(int a, int b) {
  // clang-format off
  std::string text =
      "; program " + std::to_string(a) + "/" + std::to_string(b) + "\n"
      "        .CODE\n"
      "START:  LDL  R1, #TABLE\n"
      "        LDH  R1, #TABLE\n"
      "        LDL  R3, COUNT\n"
      "LOOP:   LD   R4, R1\n"
      "        ADD  R2, R4\n"
      "        ADDI R1, #" + std::to_string(1 + b % 7) + "\n"
      "        SUBI R3, #1\n"
      "        JZD  DONE\n"
      "        JMPD " + std::string(b % 7 == 6 ? "NOWHERE" : "LOOP") + "\n"
      "DONE:   OUT  R2, #" + std::to_string(a % 8) + "\n"
      "        HLT\n"
      "        .ENDCODE\n"
      "        .DATA\n"
      "COUNT:  DB   #" + std::to_string(b % 100) + "\n"
      "TABLE:  DB   #" + std::to_string(a) + ", #" + std::to_string(b) + "H, #-" + std::to_string(a + b + 1) + "\n"
      "        .ENDDATA\n";
  // clang-format on
  return text;
}

// What one run left: its console, and the bytes of its .hex, .txt and .sym files
// (nullopt for a file that is not there).
struct RunResult {
  std::string console;
  std::optional<std::string> hex, txt, sym;
  bool operator==(const RunResult&) const = default;
};

// Assembles `base` + ".ASM" with the description `isa`, in the form the library is
// called (four arguments), and collects what it left.
inline RunResult run_program(const std::string& base, const std::string& list_switch, const std::string& debug_switch,
                             const std::string& isa) {
  z7::TextOut console;
  std::vector<std::string> argv{base + ".ASM", list_switch, debug_switch, isa};
  z7::assemble_to(4, argv, console);
  return RunResult{console.captured(), read_bytes(base + ".hex"), read_bytes(base + ".txt"), read_bytes(base + ".sym")};
}

}  // namespace z7robust
