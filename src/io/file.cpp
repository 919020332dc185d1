// Whole files on top of the platform's opening (file_posix.cpp or file_win32.cpp): a file
// read into memory, telling a file that does not open from one whose reading fails, and
// bytes written as an output that replaces the old file only when it is whole.
#include "io/file.hpp"

namespace z7 {

FileBytes read_file(const std::string& name) {
  FileBytes read;
  FilePtr file = open_binary(name, "r");
  if (!file) {
    read.status = ReadStatus::NotOpened;
    return read;
  }
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) != 0;) read.bytes.append(buffer, n);
  if (std::ferror(file.get()) != 0) {
    read.status = ReadStatus::NotRead;
    read.bytes.clear();
  }
  return read;
}

bool write_file(const std::string& name, std::string_view bytes) {
  FilePtr file = open_output(name);
  if (!file) return false;
  // A short write leaves the stream in error, which close_file reports and does not rename.
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
  return close_file(file);
}

}  // namespace z7
