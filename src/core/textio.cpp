// Binary-mode files with the text conventions applied by hand: CR LF on output, CR
// dropped and 0x1A as the end on input.
#include "core/textio.hpp"

#include <filesystem>
#include <system_error>

namespace z7 {

FilePtr open_binary(const std::string& name, const char* mode) {
  if (name.find('\0') != std::string::npos) return nullptr;
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(name), ec)) return nullptr;
  std::string binary_mode = std::string(mode) + "b";
  return FilePtr(std::fopen(name.c_str(), binary_mode.c_str()));
}

void TextOut::write(std::string_view text) {
  for (;;) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      buffer_.append(text);
      break;
    }
    buffer_.append(text.substr(0, nl));
    buffer_.append("\r\n");
    text.remove_prefix(nl + 1);
  }
  if (sink_ != nullptr && buffer_.size() >= 1 << 16) flush();
}

void TextOut::flush() {
  if (sink_ == nullptr) return;
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), sink_);
  buffer_.clear();
  std::fflush(sink_);
}

bool LineReader::refill() {
  if (source_ == nullptr || ended_) return false;
  buffer_.resize(1 << 16);
  std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), source_);
  buffer_.resize(n);
  pos_ = 0;
  return n != 0;
}

int LineReader::get() {
  for (;;) {
    if (ended_) return -1;
    if (pos_ >= buffer_.size() && !refill()) {
      ended_ = true;
      return -1;
    }
    unsigned char c = static_cast<unsigned char>(buffer_[pos_++]);
    if (c == '\r') continue;
    if (c == 0x1A) {
      ended_ = true;
      return -1;
    }
    return c;
  }
}

}  // namespace z7
