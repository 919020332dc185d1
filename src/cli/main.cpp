// The console program: z7ari SOURCE SWITCH1 SWITCH2 DESCRIPTION. Its arguments fill
// slots 0 to 3 of the driver's argument vector. Exit status: 0 after a run without
// error, 1 when a stage reported an error, 2 when the usage text was printed; 1 whenever
// standard output was closed at the start or could not be written (the files are still
// written, and standard error says so).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "entry/driver.hpp"

namespace {

constexpr char kStdoutLost[] = "z7ari: a saida padrao nao pode ser gravada\r\n";

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that no file the run opens can take descriptor 0, 1 or 2.
  const bool stdout_open = z7::prepare_standard_streams();
  std::vector<std::string> args(argv + 1, argv + argc);
  z7::TextOut console(stdout);
  int status = 1;
  try {
    switch (z7::assemble_to(argc - 1, args, console)) {
      case z7::RunOutcome::Success: status = 0; break;
      case z7::RunOutcome::Error: status = 1; break;
      case z7::RunOutcome::Usage: status = 2; break;
    }
  } catch (const std::exception& e) {
    console.flush();
    std::fprintf(stderr, "z7ari: %s\n", e.what());
  }
  console.flush();
  if (!stdout_open || console.failed()) {
    std::fputs(kStdoutLost, stderr);
    status = 1;
  }
  return status;
}
