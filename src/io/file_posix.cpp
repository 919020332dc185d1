// Opening files on POSIX systems: binary and text mode are the same there, a name is the
// bytes it is given, and a file opened to be written is written over in place and cut at
// the end of what was written when it is closed.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "io/textio.hpp"

namespace z7 {

void set_binary_mode(std::FILE*) {}

FilePtr open_binary(const std::string& name, const char* mode) {
  if (name.find('\0') != std::string::npos) return nullptr;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(name), ec);
  if (std::filesystem::is_directory(status)) return nullptr;
  if (std::string_view(mode) == "w" && std::filesystem::is_regular_file(status)) {
    if (std::FILE* f = std::fopen(name.c_str(), "r+b")) return FilePtr(f, FileCloser{true});
  }
  std::string binary_mode = std::string(mode) + "b";
  return FilePtr(std::fopen(name.c_str(), binary_mode.c_str()));
}

void FileCloser::operator()(std::FILE* f) const {
  if (f == nullptr) return;
  if (cut_at_end && std::fflush(f) == 0) {
    const off_t end = ftello(f);
    if (end >= 0 && ftruncate(fileno(f), end) != 0) {
      // The file keeps a tail of its old content; nothing else can be done here.
    }
  }
  std::fclose(f);
}

}  // namespace z7
