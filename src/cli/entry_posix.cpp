// The entry point of a console program where the arguments are bytes already.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cli/program_main.hpp"

int main(int argc, char** argv) {
  // Not a throw: with no room for the reserve there is none for an exception either.
  if (!keep_memory_for_reports()) return program_out_of_memory(std::min(argc - 1, 5), argv + 1);
  std::vector<std::string> args;
  try {
    args.assign(argv + 1, argv + argc);
  } catch (const std::bad_alloc&) {
    return program_out_of_memory(std::min(argc - 1, 5), argv + 1);
  }
  return program_main(args);
}
