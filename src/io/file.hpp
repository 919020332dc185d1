// The I/O floor's files: opening them in binary mode, outputs that replace the old file
// only when they are whole, whole files read and written, the standard descriptors. One
// header for the two halves that CMake chooses between, file_posix.cpp and
// file_win32.cpp, and the part that stands on them, file.cpp.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace z7 {

struct FileCloser {
  // Set for an output written as a new file beside the one it replaces: closing renames
  // it over `final_name`; `keep_partial` renames it over even when its writing failed.
  std::string temp_name;
  std::string final_name;
  bool keep_partial = false;
  // A file dropped without close_file ends by the same rule, as close_file(file, true).
  void operator()(std::FILE* f) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` in binary mode for "r" or "w" ("w" empties the file). A directory, or a
// name that cannot be passed to the C library whole (an embedded NUL), does not open. On
// Windows a name in (modified) UTF-8, as the JVM hands names over, is opened by its
// UTF-16 form.
FilePtr open_binary(const std::string& name, const char* mode);

// Opens an output file so that a run stopped half-way never leaves new bytes followed by
// old ones. On POSIX systems the output is written as a new file ".NAME.z7new" beside
// the old one, which close_file puts in the old one's place (the file keeps its mode and
// its group; a symbolic link is written through to its target); where that cannot be done
// (a target that is not a regular file, one with other names or another owner, an ACL or
// user attributes, a group the runner cannot give, a folder that cannot be written, a
// name too long to take the prefix and suffix) the file is emptied at open instead, and
// one that may not be written fails to open. In a sticky folder that everyone may write,
// a symbolic link owned by neither the runner nor the folder's owner is not followed: the
// output does not open. On Windows it is emptied at open. A directory does not open.
// Opening removes the runner's own ".NAME.z7new*" files older than an hour that killed
// runs left beside it, when it finds the first name taken.
FilePtr open_output(const std::string& name);

// Opens a status file (debug.inf) as open_output does, but the name itself is replaced,
// whatever it is (a link included: one planted by another user in a shared folder makes
// it fail to open), it keeps the old file's group where it can, and it gets whatever was
// written even when the writing failed: its old content would tell of another run. Where
// it cannot be replaced (a folder that cannot be written) it is emptied at open, never
// through a link.
FilePtr open_status_file(const std::string& name);

// Closes `file`: flushes, closes and, for a new file, renames it over the old one (or,
// when `keep` is false, removes it). False when a write failed before (the stream's error
// flag, which the writers leave to this), or the flush, the close or the rename fails; a
// new file is then removed, unless it is a status file (open_status_file).
bool close_file(FilePtr& file, bool keep = true);

// How reading a whole file ended.
enum class ReadStatus {
  Read,       // opened and read to its end
  NotOpened,  // it does not open (missing, a directory, not allowed)
  NotRead,    // it opened, but a read failed: its bytes are not whole
};

// The whole content of a file as bytes; empty unless `status` is Read.
struct FileBytes {
  ReadStatus status = ReadStatus::Read;
  std::string bytes;
  bool read() const { return status == ReadStatus::Read; }
};

// Reads the file `name` whole, opening it once.
FileBytes read_file(const std::string& name);

// Writes `bytes` to the file `name` exactly as they are, as an output (open_output) that
// replaces the old file only when it is whole; false when the file cannot be opened or
// written whole.
bool write_file(const std::string& name, std::string_view bytes);

// Whether the two names reach the same existing file (device and inode on POSIX, volume
// and file ID on Windows). False when either does not exist.
bool same_file(const std::string& a, const std::string& b);

// Whether `name` reaches an existing file or folder (a dangling link does not).
bool file_exists(const std::string& name);

// Whether the two names are one entry of one folder, existing or not: the same existing
// file, or the same last part (case-blind on Windows) in folders that are the same file,
// however each path spells them ("./", "..", a link to the folder).
bool same_entry(const std::string& a, const std::string& b);

// Makes sure the standard descriptors 0, 1 and 2 are open, opening the null device on
// any that is closed, and ignores the signals of a file-size limit and of a pipe whose
// reader has gone, so that such a write fails instead of ending the process. Returns
// false when standard output was closed.
bool prepare_standard_streams();

// Makes `name` hold exactly `bytes`, with no memory beyond what the system's own calls take:
// for a report that must get out when memory has run out. False when it cannot be written,
// or is a link that open_output would not follow.
bool write_whole_file(const char* name, std::string_view bytes);

// Whether `f` is a terminal that shows the colours of ANSI escape sequences: a terminal on
// POSIX systems; on Windows a console, which is switched to read those sequences (false
// when it cannot be).
bool is_colour_terminal(std::FILE* f);

// Reads into `buffer` what the stream's descriptor has at hand, up to `size` bytes, waiting
// for at least one: for a peer that writes its next message only after the answer to the
// last. The stream's own buffer is passed by, so a stream read this way is read no other
// way. 0 at the end of the input or after a read error.
std::size_t read_available(std::FILE* f, char* buffer, std::size_t size);

// Puts `f` in binary mode, so that the CR LF written by TextOut reaches it unchanged (on
// Windows the C runtime's text mode would write "\r\r\n"; elsewhere there is nothing to do).
void set_binary_mode(std::FILE* f);

}  // namespace z7
