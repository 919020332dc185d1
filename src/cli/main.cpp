// The console program: z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION. Its arguments fill
// slots 0 to 3 of the driver's argument vector. Exit status: 0 after a run without
// error, 1 when a stage reported an error or memory ran out, 2 when the usage text was
// printed; 1 whenever standard output was closed at the start or could not be written
// (the files are still written, and standard error says so).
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

constexpr char kStdoutLost[] = "z7ari: a saida padrao nao pode ser gravada\r\n";

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that no file the run opens can take descriptor 0, 1 or 2.
  const bool stdout_open = z7::prepare_standard_streams();
  int status = 1;
  bool console_failed = false;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    z7::TextOut console(stdout);
    switch (z7::assemble_to(argc - 1, args, console)) {
      case z7::RunOutcome::Success: status = 0; break;
      case z7::RunOutcome::Error: status = 1; break;
      case z7::RunOutcome::Usage: status = 2; break;
    }
    console.flush();
    console_failed = console.failed();
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began (the run reports its own).
    z7::report_out_of_memory(debug_switch_in(argc, argv) ? 1 : 0, nullptr);
    status = 1;
  } catch (const std::exception& e) {
    // The console has been flushed as it went.
    std::fprintf(stderr, "z7ari: %s\r\n", e.what());
    status = 1;
  }
  if (!stdout_open || console_failed) {
    std::fputs(kStdoutLost, stderr);
    status = 1;
  }
  return status;
}
