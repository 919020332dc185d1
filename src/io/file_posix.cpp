// Opening files on POSIX systems: binary and text mode are the same there and a name is
// the bytes it is given. An output is written as a new file beside the one it replaces
// and renamed over it when it is closed; the standard descriptors are made open.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "io/file.hpp"

namespace z7 {

namespace {

// The folder part of a name, with its final slash ("" for a name without one).
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Creates a new, empty file beside `final_name` (mode 0666 less the umask) and returns
// its descriptor and name, or -1. The first name tried is always the same
// (".NAME.z7new"), so that a test can name it; another run writing the same output at
// the same time, or one that was killed, takes the next.
int create_beside(const std::string& final_name, std::string& temp_name) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_of(final_name);
  const std::string base = "." + final_name.substr(folder.size()) + ".z7new";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = folder + base;
    if (attempt != 0) temp_name += "." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));
    const int fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temp_name.clear();
  return -1;
}

FilePtr open_emptied(const std::string& name) { return FilePtr(std::fopen(name.c_str(), "wb")); }

// Puts the new file in the place of the old one. Where the system can, the two names are
// exchanged and the old file, now under the new one's name, removed: a plain rename over
// an existing file makes ext4 start writing the new file out at once, which took about a
// millisecond per call of four files, and several under load (bench/java/run.sh).
bool replace_file(const std::string& temp_name, const std::string& final_name) {
#ifdef RENAME_EXCHANGE
  if (renameat2(AT_FDCWD, temp_name.c_str(), AT_FDCWD, final_name.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(temp_name.c_str());
    return true;
  }
  // No old file, or a system or file system without the exchange: a plain rename.
  if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
#endif
  return std::rename(temp_name.c_str(), final_name.c_str()) == 0;
}

}  // namespace

void set_binary_mode(std::FILE*) {}

FilePtr open_binary(const std::string& name, const char* mode) {
  if (name.find('\0') != std::string::npos) return nullptr;
  struct stat st {};
  if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
  const std::string binary_mode = std::string(mode) + "b";
  return FilePtr(std::fopen(name.c_str(), binary_mode.c_str()));
}

namespace {

// An output written as a new file beside the one it replaces; `status_file` replaces the
// name itself and keeps a partial write (open_status_file).
FilePtr open_replacement(const std::string& name, bool status_file) {
  if (name.find('\0') != std::string::npos || name.empty()) return nullptr;
  std::string target = name;
  struct stat st {};
  bool exists = false;
  if (status_file) {
    // The name itself is replaced, a link included.
    exists = lstat(name.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return nullptr;
    // A file that may not be written fails to open, as it did when it was emptied.
    if (exists && S_ISREG(st.st_mode) && access(name.c_str(), W_OK) != 0) return open_emptied(name);
  } else {
    exists = stat(name.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return nullptr;
    struct stat link {};
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // Written through to the target, beside it; a dangling link is left to fopen.
      char* real = exists ? realpath(name.c_str(), nullptr) : nullptr;
      if (real == nullptr) return open_emptied(name);
      target = real;
      std::free(real);
    }
    // A device, a FIFO, a file with other names (hard links) or another owner is
    // written in place, and one that may not be written fails to open as it did.
    if (exists &&
        (!S_ISREG(st.st_mode) || st.st_nlink > 1 || st.st_uid != geteuid() || access(name.c_str(), W_OK) != 0)) {
      return open_emptied(name);
    }
  }
  FileCloser closer;
  closer.final_name = target;
  closer.keep_partial = status_file;
  const int fd = create_beside(target, closer.temp_name);
  if (fd < 0) return open_emptied(name);  // a folder that cannot be written
  if (exists && S_ISREG(st.st_mode) && fchmod(fd, st.st_mode & 07777) != 0) {
    // The new file keeps the mode the umask gives it.
  }
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) {
    close(fd);
    unlink(closer.temp_name.c_str());
    return nullptr;
  }
  return FilePtr(f, std::move(closer));
}

// How every file ends, closed by close_file or dropped: flushed and closed; a new file
// then goes over the old one when it was written whole and `keep` is set, or always when
// it keeps a partial write, and is removed otherwise. False when the flush, the close or
// the rename failed.
bool finish_file(std::FILE* f, const FileCloser& closer, bool keep) {
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (closer.temp_name.empty()) return ok;
  // A status file (debug.inf) gets what could be written rather than keep an old content
  // that would tell of another run.
  const bool replace = closer.keep_partial || (ok && keep);
  if (replace && replace_file(closer.temp_name, closer.final_name)) return ok;
  unlink(closer.temp_name.c_str());
  return ok && !replace;  // a failed rename is a failed write
}

}  // namespace

FilePtr open_output(const std::string& name) { return open_replacement(name, false); }

FilePtr open_status_file(const std::string& name) { return open_replacement(name, true); }

bool close_file(FilePtr& file, bool keep) {
  if (!file) return true;
  FileCloser closer = std::move(file.get_deleter());
  return finish_file(file.release(), closer, keep);
}

void FileCloser::operator()(std::FILE* f) const {
  if (f != nullptr) finish_file(f, *this, true);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool prepare_standard_streams() {
  bool stdout_open = true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdout_open = false;
    // The lowest free descriptor is this one.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd != fd && null_fd >= 0) close(null_fd);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  return stdout_open;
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

}  // namespace z7
