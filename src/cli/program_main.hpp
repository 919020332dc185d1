// The common start of the console programs: the platform's entry point (main, or wmain on
// Windows, in entry_posix.cpp or entry_win32.cpp) hands each program its arguments, the
// program name left out, as standard UTF-8 on Windows and as the bytes given elsewhere,
// and exits with what it returns.
#pragma once

#include <string>
#include <vector>

int program_main(const std::vector<std::string>& args);

// Called instead of program_main when there was no memory to copy the arguments: the
// program reports it as it can without memory of its own. `argv` holds `argc` entries,
// at most five (a greater count comes as five, which no rule of the programs tells from
// a greater one); on Windows an entry is the argument when it is plain ASCII "-D" and
// empty otherwise, as nothing more can be converted.
int program_out_of_memory(int argc, const char* const* argv);
