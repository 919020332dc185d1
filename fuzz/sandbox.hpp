// A private working directory for one fuzzing process (on /dev/shm when present), the
// bundled files the targets take as fixed inputs, and the check that a run leaves no
// file but its inputs and its named outputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace z7fuzz {

// Creates the directory on first use (removed when the process exits normally), makes it
// the working directory and empties it. The caller's directory comes back when the
// returned guard goes, so libFuzzer's own files land where it was started.
class SandboxRun {
 public:
  SandboxRun();
  ~SandboxRun();
  SandboxRun(const SandboxRun&) = delete;
  SandboxRun& operator=(const SandboxRun&) = delete;

 private:
  int home_;
};

void write_file(const std::string& name, std::string_view bytes);

// The bundled instruction set and example program, read once from the source tree.
const std::string& bundled_description();
const std::string& bundled_source();

// Aborts when the working directory holds an entry whose name is not in `allowed`.
void require_only(std::initializer_list<std::string_view> allowed);

// Runs the driver as the library does, its console captured instead of printed.
void run_assembler(const std::vector<std::string>& argv);

}  // namespace z7fuzz
