// The I/O floor: byte-exact text streams. Files are opened in binary mode and the text
// conventions are applied here: writing turns every "\n" into CR LF (or, for a writer made
// with LineEnd::Lf, leaves it alone), reading drops every CR byte and stops at a 0x1A byte,
// so the outputs are the same bytes on every platform.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace z7 {

struct FileCloser {
  // Set for an output written as a new file beside the one it replaces: closing renames
  // it over `final_name`, or removes it when `discard` is set.
  std::string temp_name;
  std::string final_name;
  bool discard = false;
  bool keep_partial = false;  // renamed over even when its writing failed
  void operator()(std::FILE* f) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` in binary mode for "r" or "w" ("w" empties the file). A directory, or a
// name that cannot be passed to the C library whole (an embedded NUL), does not open. On
// Windows a name in (modified) UTF-8, as the JVM hands names over, is opened by its
// UTF-16 form.
FilePtr open_binary(const std::string& name, const char* mode);

// How an output replaces what its name holds.
enum class Replace {
  ThroughLinks,  // a symbolic link is written through to its target
  TheName,       // the name itself is replaced, whatever it is (a link included)
};

// Opens an output file so that a run stopped half-way never leaves new bytes followed by
// old ones. On POSIX systems the output is written as a new file ".NAME.z7new" beside
// the old one, which close_file puts in the old one's place (the file keeps its mode);
// where that cannot be done (a target that is not a regular file, one with other names
// or another owner, a folder that cannot be written) the file is emptied at open
// instead, and one that may not be written fails to open. On Windows it is emptied at
// open. A directory does not open.
FilePtr open_output(const std::string& name, Replace how = Replace::ThroughLinks);

// Closes `file`: flushes, closes and, for a new file, renames it over the old one (or,
// when `keep` is false, removes it). False when the flush, the close or the rename fails;
// a new file is then removed, unless the name itself is replaced (Replace::TheName),
// which gets whatever was written rather than keep old content.
bool close_file(FilePtr& file, bool keep = true);

// Whether the two names reach the same existing file (device and inode on POSIX, volume
// and file ID on Windows). False when either does not exist.
bool same_file(const std::string& a, const std::string& b);

// Makes sure the standard descriptors 0, 1 and 2 are open, opening the null device on
// any that is closed, and ignores the signal of a file-size limit, so that a write over
// it fails instead of ending the process. Returns false when standard output was closed.
bool prepare_standard_streams();

// Makes `name` hold exactly `bytes`, with no memory beyond what the system's own calls take:
// for a report that must get out when memory has run out. False when it cannot be written.
bool write_whole_file(const char* name, std::string_view bytes);

// Puts `f` in binary mode, so that the CR LF written by TextOut reaches it unchanged (on
// Windows the C runtime's text mode would write "\r\r\n"; elsewhere there is nothing to do).
void set_binary_mode(std::FILE* f);

// How a writer ends its lines: CR LF on every platform (the assembler's outputs), or a
// bare line feed.
enum class LineEnd { CrLf, Lf };

// The line end of the platform's text files: CR LF on Windows, LF elsewhere (t7tool's
// printed text).
#ifdef _WIN32
inline constexpr LineEnd kPlatformLineEnd = LineEnd::CrLf;
#else
inline constexpr LineEnd kPlatformLineEnd = LineEnd::Lf;
#endif

// A buffered writer that turns "\n" into CR LF, or keeps it as it is when made with
// LineEnd::Lf. It writes to a FILE*, or, when made without one, collects the bytes in
// memory (what the tests read).
class TextOut {
 public:
  TextOut() = default;
  explicit TextOut(LineEnd line_end) : line_end_(line_end) {}
  explicit TextOut(std::FILE* sink, LineEnd line_end = LineEnd::CrLf) : sink_(sink), line_end_(line_end) {
    set_binary_mode(sink);
  }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  ~TextOut() { flush(); }

  void write(std::string_view text);
  TextOut& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  // Sends the bytes to the sink and flushes it. After a failed write, flush or short
  // write the writer is failed and sends nothing more.
  void flush();
  bool failed() const { return failed_; }
  // Flushes, then writes to memory only: the sink is about to be closed.
  void detach() {
    flush();
    sink_ = nullptr;
  }
  // The bytes collected so far when there is no sink.
  const std::string& captured() const { return buffer_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;  // bytes kept before they go to the sink

  std::FILE* sink_ = nullptr;
  LineEnd line_end_ = LineEnd::CrLf;
  std::string buffer_;
  bool failed_ = false;
};

// A text file opened for writing, with its writer. A writer that stops without close()
// (at an error of its own) leaves what it wrote, unless a write failed.
class OutputFile {
 public:
  explicit OutputFile(FilePtr file, LineEnd line_end = LineEnd::CrLf)
      : file_(std::move(file)), out_(file_.get(), line_end) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (!file_) return;
    out_.detach();
    close_file(file_, !out_.failed());
  }
  TextOut& out() { return out_; }
  // Writes what is left and closes the file; false when a write, the flush, the close or
  // the rename failed.
  bool close() {
    if (!file_) return !out_.failed();
    out_.detach();
    const bool written = !out_.failed();
    return close_file(file_, written) && written;
  }

 private:
  FilePtr file_;
  TextOut out_;
};

// Delivers the lines of a text: from a file, read in blocks, or from a string.
class LineReader {
 public:
  explicit LineReader(std::FILE* source) : source_(source) {}
  explicit LineReader(std::string text)
      : source_(nullptr), text_(std::move(text)), data_(text_.data()), size_(text_.size()) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line of the text stream, CR bytes dropped, taken a run at a time: stores it
  // in `line` without the line feed, cut at the first NUL. A 0x1A byte ends the input.
  // Returns false at the end of the input when no byte (other than CR) was left before it.
  bool read_line(std::string& line);

  // Whether the input ended at a read error rather than at its end. The line that was
  // being read when it failed is not delivered.
  bool failed() const { return failed_; }

 private:
  bool refill();

  static constexpr std::size_t kBlock = 1 << 16;

  std::FILE* source_;
  std::string text_;               // the whole text, when read from a string
  std::unique_ptr<char[]> block_;  // the block last read, when read from a file
  const char* data_ = nullptr;     // the bytes at hand: text_ or block_
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace z7
