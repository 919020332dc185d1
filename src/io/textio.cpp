// Byte-exact text streams on any open FILE*: TextOut writes every "\n" as CR LF (or as it
// is, for a writer of LF line ends), LineReader reads lines with every CR byte dropped and
// 0x1A as the end. The opening of files and the binary mode of a stream are the platform's
// (io/file.hpp, in file_posix.cpp and file_win32.cpp).
#include "io/textio.hpp"

#include <array>
#include <cstring>

namespace z7 {

void TextOut::write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (line_end_ == LineEnd::Lf) {
    buffer_.append(p, text.size());
    p = end;
  }
  while (p != end) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr) {
      buffer_.append(p, static_cast<std::size_t>(end - p));
      break;
    }
    const char* at = static_cast<const char*>(nl);
    buffer_.append(p, static_cast<std::size_t>(at - p));
    buffer_.append("\r\n", 2);
    p = at + 1;
  }
  if (sink_ != nullptr && buffer_.size() >= kFlushAt) flush();
}

void TextOut::write_bytes(std::string_view bytes) {
  buffer_.append(bytes);
  if (sink_ != nullptr && buffer_.size() >= kFlushAt) flush();
}

void TextOut::flush() {
  if (sink_ == nullptr) return;
  sent_ = sent_ || !buffer_.empty();
  // The count fwrite returns and the result of fflush tell every failure of these bytes;
  // after the first nothing more is sent, so that a file written in place never holds
  // later blocks where earlier ones are missing.
  if (!failed_) {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), sink_) != buffer_.size()) failed_ = true;
    if (std::fflush(sink_) != 0) failed_ = true;
  }
  buffer_.clear();
}

namespace {

// The bytes that end a run of line text: line feed, CR, NUL and 0x1A.
constexpr std::array<bool, 256> kStopBytes = [] {
  std::array<bool, 256> t{};
  t['\n'] = t['\r'] = t['\0'] = t[0x1A] = true;
  return t;
}();

bool is_stop_byte(char c) { return kStopBytes[static_cast<unsigned char>(c)]; }

// The position of the first stop byte in data[pos, size), or size.
std::size_t find_stop_byte(const char* data, std::size_t pos, std::size_t size) {
  while (pos < size && !is_stop_byte(data[pos])) ++pos;
  return pos;
}

}  // namespace

bool LineReader::refill() {
  if (source_ == nullptr || ended_) return false;
  if (!block_) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    block_ = std::make_unique_for_overwrite<char[]>(kBlock);
#else
    // Libraries without make_unique_for_overwrite (LLVM 14's libc++ of the WebAssembly
    // build): the same default-initialised block, not filled with zeros.
    block_.reset(new char[kBlock]);
#endif
  }
  const std::size_t n = std::fread(block_.get(), 1, kBlock, source_);
  data_ = block_.get();
  size_ = n;
  pos_ = 0;
  if (std::ferror(source_) != 0) {
    // Bytes read before the error are dropped with the rest: the input is not whole.
    failed_ = true;
    ended_ = true;
    size_ = 0;
    return false;
  }
  return n != 0;
}

bool LineReader::read_line(std::string& line) {
  line.clear();
  bool any = false;
  bool cut = false;  // a NUL was met: the rest of the line is not part of its text
  for (;;) {
    if (ended_) return any;
    if (pos_ >= size_ && !refill()) {
      ended_ = true;
      return any && !failed_;
    }
    const char* const data = data_;
    const std::size_t size = size_;
    std::size_t run = pos_;
    pos_ = find_stop_byte(data, pos_, size);
    if (pos_ > run) {
      any = true;
      if (!cut) line.append(data + run, pos_ - run);
    }
    if (pos_ == size) continue;
    switch (data[pos_++]) {
      case '\n': return true;
      case '\0':
        any = true;
        cut = true;
        break;
      case '\x1A': ended_ = true; return any;
      default:  // CR
        break;
    }
  }
}

}  // namespace z7
