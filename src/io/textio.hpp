// The I/O floor: byte-exact text streams. Files are opened in binary mode and the text
// conventions are applied here: writing turns every "\n" into CR LF, reading drops every CR
// byte and stops at a 0x1A byte, so the outputs are the same bytes on every platform.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace z7 {

struct FileCloser {
  // Set for a file that was opened for writing over its old content rather than emptied:
  // closing cuts it where the writes ended, so that it holds exactly what was written.
  bool cut_at_end = false;
  void operator()(std::FILE* f) const;
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` in binary mode for "r" or "w". A directory, or a name that cannot be
// passed to the C library whole (an embedded NUL), does not open. On Windows a name in
// (modified) UTF-8, as the JVM hands names over, is opened by its UTF-16 form.
//
// "w" leaves the file holding exactly what is written by the time it is closed. Where
// the system allows, an existing regular file is written over in place and cut at the
// end when it is closed, instead of being emptied when it is opened: emptying a file
// that was just written waits for its blocks on some file systems (ext4 writes them out
// first), which made a call that rewrites its four small files wait about a millisecond.
FilePtr open_binary(const std::string& name, const char* mode);

// Closes a file as its FilePtr would (cut at the end when it was written over in place)
// and tells whether all of it reached the file: false when the flush, the cut or the
// close fails, or when there is no file.
bool close_file(FilePtr file);

// Makes `name` hold exactly `bytes`, with no memory beyond what the system's own calls take:
// for a report that must get out when memory has run out. False when it cannot be written.
bool write_whole_file(const char* name, std::string_view bytes);

// Puts `f` in binary mode, so that the CR LF written by TextOut reaches it unchanged (on
// Windows the C runtime's text mode would write "\r\r\n"; elsewhere there is nothing to do).
void set_binary_mode(std::FILE* f);

// A buffered writer that turns "\n" into CR LF. It writes to a FILE*, or, when made
// without one, collects the bytes in memory (what the tests read).
class TextOut {
 public:
  TextOut() = default;
  explicit TextOut(std::FILE* sink) : sink_(sink) { set_binary_mode(sink); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;
  ~TextOut() { flush(); }

  void write(std::string_view text);
  TextOut& operator<<(std::string_view text) {
    write(text);
    return *this;
  }
  void flush();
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
  std::string buffer_;
};

// A text file opened for writing, with its writer.
class OutputFile {
 public:
  explicit OutputFile(FilePtr file) : file_(std::move(file)), out_(file_.get()) {}
  TextOut& out() { return out_; }
  void close() {
    out_.detach();
    file_.reset();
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
};

}  // namespace z7
