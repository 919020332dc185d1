// Opening files on POSIX systems: binary and text mode are the same there, a name is the
// bytes it is given, and a file opened to be written is written over in place and cut at
// the end of what was written when it is closed.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

// Flushes `f`, cuts it where the writes ended when it was written over in place, and
// closes it; false when any of these fails.
bool finish_file(std::FILE* f, bool cut_at_end) {
  bool ok = std::fflush(f) == 0;
  if (ok && cut_at_end) {
    const off_t end = ftello(f);
    ok = end >= 0 && ftruncate(fileno(f), end) == 0;
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool close_file(FilePtr file) {
  if (!file) return false;
  const bool cut_at_end = file.get_deleter().cut_at_end;
  return finish_file(file.release(), cut_at_end);
}

bool write_whole_file(const char* name, std::string_view bytes) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
    }
  }
  return ::close(fd) == 0 && ok;
}

void FileCloser::operator()(std::FILE* f) const {
  // A destructor has no one to tell: close_file is for writers that check.
  if (f != nullptr) finish_file(f, cut_at_end);
}

}  // namespace z7
