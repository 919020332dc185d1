// The base protocol's frames: header lines "Name: value" each ended by CR LF, a blank line,
// then the body of Content-Length bytes. Reads the bytes as they come, in pieces of any
// size; gives each body whole, or says what it skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace z7::lsp {

struct FrameEvent {
  enum class Kind {
    None,      // nothing more until more bytes come
    Body,      // `body` is a whole message
    Skipped,   // a malformed header was dropped, up to the next "Content-Length:"
    TooLarge,  // a body longer than the limit is being dropped, `size` bytes
  };
  Kind kind = Kind::None;
  std::string body;
  std::size_t size = 0;
};

class FrameReader {
 public:
  // The longest header read, and the longest body kept.
  static constexpr std::size_t kMaxHeader = 4096;
  explicit FrameReader(std::size_t max_body) : max_body_(max_body) {}

  void feed(std::string_view bytes);
  FrameEvent next();
  // Bytes of a body or a header that has not ended yet.
  bool pending() const { return buffer_.size() > start_ || dropping_ != 0; }

 private:
  void skip_to_next_header(std::size_t from);

  std::size_t max_body_;
  std::string buffer_;
  std::size_t start_ = 0;      // where the unread bytes of buffer_ begin
  std::size_t dropping_ = 0;   // bytes of a too large body still to drop
  std::size_t body_size_ = 0;  // the body being waited for, once its header is read
  bool in_body_ = false;
  bool resyncing_ = false;  // a malformed header was met: bytes go until the next one
};

// `body` framed: its Content-Length header, the blank line, the body.
std::string frame(std::string_view body);

}  // namespace z7::lsp
