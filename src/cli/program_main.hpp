// The common start of the console programs: the platform's entry point (main, or wmain on
// Windows, in entry_posix.cpp or entry_win32.cpp) hands each program its arguments, the
// program name left out, as standard UTF-8 on Windows and as the bytes given elsewhere,
// and exits with what it returns.
#pragma once

#include <string>
#include <vector>

int program_main(const std::vector<std::string>& args);
