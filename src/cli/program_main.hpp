// The common start of the console programs: the platform's entry point (main, or wmain on
// Windows, in entry_posix.cpp or entry_win32.cpp) hands each program its arguments, the
// program name left out, as standard UTF-8 on Windows and as the bytes given elsewhere,
// and exits with what it returns.
#pragma once

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

int program_main(const std::vector<std::string>& args);

// Called instead of program_main when there was no memory to copy the arguments: the
// program reports it as it can without memory of its own. `argv` holds `argc` entries,
// at most five (a greater count comes as five, which no rule of the programs tells from
// a greater one); on Windows an entry is the argument when it is plain ASCII "-D" and
// empty otherwise, as nothing more can be converted.
int program_out_of_memory(int argc, const char* const* argv);

namespace program_memory {

// Memory kept back from the start for the exception that tells a run that memory ran
// out. Under a limit of virtual memory just above what loading the program takes, the
// C++ runtime may have had no room for its own reserve of exceptions, and the first
// allocation that fails would find none for its std::bad_alloc and end the process. The
// first failure gives this back and throws; after it the runtime throws as usual.
inline void* reserve = nullptr;

[[noreturn]] inline void release_and_throw() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace program_memory

// Keeps the reserve, first of all in main. False when even that cannot be had: the
// program reports the exhaustion at once (program_out_of_memory).
inline bool keep_memory_for_reports() {
  constexpr std::size_t kReserve = std::size_t{16} * 1024;
  program_memory::reserve = std::malloc(kReserve);
  if (program_memory::reserve == nullptr) return false;
  std::set_new_handler(program_memory::release_and_throw);
  return true;
}
