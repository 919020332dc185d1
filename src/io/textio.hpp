// The I/O floor's text streams, byte-exact. Files are opened in binary mode (io/file.hpp)
// and the text conventions are applied here: writing turns every "\n" into CR LF (or, for a writer made
// with LineEnd::Lf, leaves it alone), reading drops every CR byte and stops at a 0x1A byte,
// so the outputs are the same bytes on every platform.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "io/file.hpp"

namespace z7 {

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
  // Writes the bytes as they are, a "\n" among them left alone (a memory image).
  void write_bytes(std::string_view bytes);
  // Sends the bytes to the sink and flushes it. After a failed write, flush or short
  // write the writer is failed and sends nothing more.
  void flush();
  bool failed() const { return failed_; }
  // Flushes, then writes to memory only: the sink is about to be closed.
  void detach() {
    flush();
    sink_ = nullptr;
  }
  // From now on writes to `sink`, in binary mode, in blocks; what was collected in memory
  // goes first.
  void attach(std::FILE* sink) {
    sink_ = sink;
    set_binary_mode(sink);
    if (!buffer_.empty()) flush();
  }
  // Whether any byte went to the sink, or was meant for it and failed.
  bool sent() const { return sent_; }
  // The bytes collected so far when there is no sink.
  const std::string& captured() const { return buffer_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;  // bytes kept before they go to the sink

  std::FILE* sink_ = nullptr;
  LineEnd line_end_ = LineEnd::CrLf;
  std::string buffer_;
  bool failed_ = false;
  bool sent_ = false;
};

// A text file opened for writing, with its writer. A writer that stops without close()
// (at an error of its own) leaves what it wrote, unless a write failed. Whether a write
// failed is the stream's to say when it is closed (close_file), not the writer's.
class OutputFile {
 public:
  explicit OutputFile(FilePtr file, LineEnd line_end = LineEnd::CrLf)
      : file_(std::move(file)), out_(file_.get(), line_end) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (!file_) return;
    out_.detach();
    close_file(file_);
  }
  TextOut& out() { return out_; }
  // Writes what is left and closes the file; false when a write, the flush, the close or
  // the rename failed.
  bool close() {
    if (!file_) return !out_.failed();
    out_.detach();
    return close_file(file_);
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
