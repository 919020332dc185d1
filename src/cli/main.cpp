// The console program: z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION. Its arguments fill
// slots 0 to 3 of the driver's argument vector. Exit status: 0 after a run without
// error, 1 when a stage reported an error or memory ran out, 2 when the usage text was
// printed.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "entry/driver.hpp"

namespace {

// The debug switch as the driver reads it, taken from the command line itself for a run
// that could not be started.
bool debug_switch_in(int argc, char** argv) {
  return (argc == 4 && std::strcmp(argv[2], "-D") == 0) || (argc == 5 && std::strcmp(argv[3], "-D") == 0);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    z7::TextOut console(stdout);
    switch (z7::assemble_to(argc - 1, args, console)) {
      case z7::RunOutcome::Success: return 0;
      case z7::RunOutcome::Error: return 1;
      case z7::RunOutcome::Usage: return 2;
    }
    return 1;
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began (the run reports its own).
    z7::report_out_of_memory(debug_switch_in(argc, argv) ? 1 : 0, nullptr);
    return 1;
  } catch (const std::exception& e) {
    // The console has been flushed as it went.
    std::fprintf(stderr, "z7ari: %s\n", e.what());
    return 1;
  }
}
