// Opening files on POSIX systems: binary and text mode are the same there and a name is
// the bytes it is given. An output is written as a new file beside the one it replaces
// and renamed over it when it is closed; the standard descriptors are made open.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "io/file.hpp"

namespace z7 {

namespace {

// The folder part of a name, with its final slash ("" for a name without one).
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// How long a new file beside an output may lie unfinished before a later run takes it for
// what a killed run left. A process id would prove nothing on a share that several
// machines mount, so the owner and the age decide.
constexpr time_t kStaleAfterSeconds = time_t{60} * 60;

// Removes the runner's own files ".NAME.z7new" and ".NAME.z7new.*" from `folder` that were
// last changed over an hour ago: what killed runs writing NAME left behind.
void remove_stale(const std::string& folder, const std::string& base) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, base.size()) != base || (name.size() > base.size() && name[base.size()] != '.')) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid() && now - st.st_mtime > kStaleAfterSeconds) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// Creates a new, empty file beside `final_name` (mode 0666 less the umask) and returns
// its descriptor and name, or -1 (a folder that cannot be written, or a name too long to
// take the prefix and suffix). The first name tried is always the same (".NAME.z7new"),
// so that a test can name it; another run writing the same output at the same time, or
// one that was killed, takes the next. Only when the first name is taken are the folder's
// left-overs looked for, so a run that finds it free pays nothing for them.
int create_beside(const std::string& final_name, std::string& temp_name) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_of(final_name);
  const std::string base = "." + final_name.substr(folder.size()) + ".z7new";
  bool swept = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = folder + base;
    if (attempt != 0) temp_name += "." + std::to_string(getpid()) + "." + std::to_string(counter.fetch_add(1));
    const int fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
    if (!swept) {
      swept = true;
      remove_stale(folder, base);
      attempt = -1;  // the first name again, which may now be free
    }
  }
  temp_name.clear();
  return -1;
}

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied whatever
// the kernel's setting: in a sticky folder that everyone may write (a lab's temporary
// folder, a class share), a link is followed only when its owner is the runner or the
// folder's owner, so that no one can plant a link at an output's name that makes a run
// overwrite another file of the runner. `folder` is the link's folder, "" for the
// working directory; `link` is what lstat said of the link. Takes no memory.
bool link_may_be_followed(const char* folder, const struct stat& link) {
  if (link.st_uid == geteuid()) return true;
  struct stat dir {};
  if (stat(*folder == '\0' ? "." : folder, &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == dir.st_uid;
}

// Whether the file carries what a new file would not get from the runner: an access ACL or
// user attributes. The security labels (security.*) that a system gives every file do not
// count. False on a file system without extended attributes, and where the system has no
// call to list them (the browser's in-memory files).
bool has_own_attributes(const std::string& path) {
#if !defined(__linux__)
  (void)path;
  return false;
#else
  const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return false;
  std::string names(static_cast<std::size_t>(size), '\0');
  const ssize_t got = llistxattr(path.c_str(), names.data(), names.size());
  if (got < 0) return true;  // they changed meanwhile: take it as having some
  names.resize(static_cast<std::size_t>(got));
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = std::min(names.find('\0', at), names.size());
    const std::string_view name(names.data() + at, end - at);
    if (name == "system.posix_acl_access" || name.substr(0, 5) == "user.") return true;
    at = end + 1;
  }
  return false;
#endif
}

// Opens `name` emptied, to be written in place. `follow` is false for a name that was no
// link when it was looked at: a link put there since is not followed.
FilePtr open_in_place(const std::string& name, bool follow) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW), 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, "wb");
  if (f == nullptr) close(fd);
  return FilePtr(f);
}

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

std::size_t read_available(std::FILE* f, char* buffer, std::size_t size) {
  const int fd = f == nullptr ? -1 : fileno(f);
  if (fd < 0 || size == 0) return 0;
  for (;;) {
    const ssize_t n = read(fd, buffer, std::min<std::size_t>(size, SSIZE_MAX));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

bool is_colour_terminal(std::FILE* f) {
  const int fd = f == nullptr ? -1 : fileno(f);
  return fd >= 0 && isatty(fd) == 1;
}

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
  struct stat named {};
  const bool is_link = lstat(name.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
  if (is_link && !link_may_be_followed(folder_of(name).c_str(), named)) return nullptr;
  std::string target = name;
  struct stat st {};
  bool exists = false;
  if (status_file) {
    // The name itself is replaced, a link included.
    exists = lstat(name.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return nullptr;
    // A file that may not be written fails to open, as it did when it was emptied.
    if (exists && S_ISREG(st.st_mode) && access(name.c_str(), W_OK) != 0) return open_in_place(name, false);
  } else {
    exists = stat(name.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return nullptr;
    if (is_link) {
      // Written through to the target, beside it; a dangling link is opened as it is.
      char* real = exists ? realpath(name.c_str(), nullptr) : nullptr;
      if (real == nullptr) return open_in_place(name, true);
      target = real;
      std::free(real);
    }
    // A device, a FIFO, a file with other names (hard links) or another owner is written
    // in place, and one that may not be written fails to open as it did; so is a file with
    // an ACL or user attributes, which a new file would not carry.
    if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1 || st.st_uid != geteuid() ||
                   access(name.c_str(), W_OK) != 0 || has_own_attributes(target))) {
      return open_in_place(name, is_link);
    }
  }
  FileCloser closer;
  closer.final_name = target;
  closer.keep_partial = status_file;
  const int fd = create_beside(target, closer.temp_name);
  // A folder that cannot be written, or a name too long to take the new file's prefix and
  // suffix: written in place. debug.inf is then not written through a link either.
  if (fd < 0) return open_in_place(name, is_link && !status_file);
  if (exists && S_ISREG(st.st_mode)) {
    // The new file takes the old one's group, so that those who shared the file through it
    // keep it; where the runner cannot give it that group, an output is written in place
    // instead. The mode comes after, as a change of group clears the set-group-ID bit.
    if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && !status_file) {
      close(fd);
      unlink(closer.temp_name.c_str());
      return open_in_place(name, is_link);
    }
    if (fchmod(fd, st.st_mode & 07777) != 0) {
      // The new file keeps the mode the umask gives it.
    }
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
// then goes over the old one when `keep` is set and nothing failed, or always when it
// keeps a partial write, and is removed otherwise. A write that failed before, anywhere,
// left the stream's error flag set, and that flag is what refuses the rename: the writers
// above say nothing of their own failures here. False when a write, the flush, the close
// or the rename failed.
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

bool file_exists(const std::string& name) {
  struct stat st {};
  return name.find('\0') == std::string::npos && stat(name.c_str(), &st) == 0;
}

bool same_entry(const std::string& a, const std::string& b) {
  if (same_file(a, b)) return true;
  const std::string folder_a = folder_of(a);
  const std::string folder_b = folder_of(b);
  if (std::string_view(a).substr(folder_a.size()) != std::string_view(b).substr(folder_b.size())) return false;
  return same_file(folder_a.empty() ? "." : folder_a, folder_b.empty() ? "." : folder_b);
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
  // A reader that went away is a failed write, reported as any other.
  std::signal(SIGPIPE, SIG_IGN);
  return stdout_open;
}

bool write_whole_file(const char* name, std::string_view bytes) {
  struct stat named {};
  if (lstat(name, &named) == 0 && S_ISLNK(named.st_mode)) {
    // The folder's name in a buffer of its own, as there may be no memory to take.
    char folder[PATH_MAX];
    const char* slash = std::strrchr(name, '/');
    const std::size_t length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - name) + 1;
    if (length >= sizeof folder) return false;
    std::memcpy(folder, name, length);
    folder[length] = '\0';
    if (!link_may_be_followed(folder, named)) return false;
  }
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
