// The entry point of a console program on Windows: the arguments come as UTF-16 (wmain)
// and are handed on as standard UTF-8, which the file layer turns back into UTF-16 to
// open a file, so that any name the system can hold reaches the program intact. Both
// standard streams are put in binary mode: the programs write their CR LF themselves.
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "cli/program_main.hpp"

namespace {

// An unpaired surrogate, which no file name of the file layer can hold either, becomes
// U+FFFD.
std::string utf8(const wchar_t* wide) {
  const int size = static_cast<int>(std::wcslen(wide));
  if (size == 0) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, size, out.data(), length, nullptr, nullptr);
  return out;
}

void binary_mode(std::FILE* f) {
  // Without a console a stream may have no descriptor, and _setmode must not be given one.
  const int fd = _fileno(f);
  if (fd >= 0) _setmode(fd, _O_BINARY);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  binary_mode(stdout);
  binary_mode(stderr);
  const auto out_of_memory = [&] {
    const int count = std::min(argc - 1, 5);
    std::array<const char*, 5> narrow{};
    for (int i = 0; i < count; ++i)
      narrow[static_cast<std::size_t>(i)] = std::wcscmp(argv[i + 1], L"-D") == 0 ? "-D" : "";
    return program_out_of_memory(count, narrow.data());
  };
  // Not a throw: with no room for the reserve there is none for an exception either.
  if (!keep_memory_for_reports()) return out_of_memory();
  std::vector<std::string> args;
  try {
    args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    for (int i = 1; i < argc; ++i) args.push_back(utf8(argv[i]));
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
  return program_main(args);
}
