// Cuts the bytes of the client into the bodies of its messages. A header is a run of lines
// up to a blank one, within kMaxHeader bytes; it must name Content-Length (the name in any
// case, the value in decimal digits) and may name anything else, which is not read. A
// header that breaks these rules is dropped up to the next "Content-Length:", so that one
// bad frame costs only itself. Reads bytes; writes bodies.
#include "lsp/framing.hpp"

#include <optional>

namespace z7::lsp {

namespace {

constexpr std::string_view kLengthName = "content-length";
constexpr std::string_view kNextHeader = "Content-Length:";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The body's size the header names, or nothing when it names none or names it twice, a
// line is not "Name: value", or the size does not fit a size_t.
std::optional<std::size_t> content_length(std::string_view header) {
  std::optional<std::size_t> length;
  while (!header.empty()) {
    const std::size_t end = header.find("\r\n");
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    bool is_length = name.size() == kLengthName.size();
    for (std::size_t i = 0; is_length && i < name.size(); ++i) is_length = lower(name[i]) == kLengthName[i];
    if (!is_length) continue;
    if (length) return std::nullopt;
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (value.empty()) return std::nullopt;
    std::size_t n = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return std::nullopt;
      const auto d = static_cast<std::size_t>(c - '0');
      if (n > (static_cast<std::size_t>(-1) - d) / 10) return std::nullopt;
      n = n * 10 + d;
    }
    length = n;
  }
  return length;
}

}  // namespace

void FrameReader::feed(std::string_view bytes) {
  // Bytes of a body being dropped are not kept.
  if (dropping_ != 0) {
    const std::size_t n = bytes.size() < dropping_ ? bytes.size() : dropping_;
    dropping_ -= n;
    bytes.remove_prefix(n);
  }
  if (start_ != 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.append(bytes);
}

// Drops the unread bytes up to the next "Content-Length:" at or after `from`; until one
// comes, all but the end that may be the beginning of one.
void FrameReader::skip_to_next_header(std::size_t from) {
  const std::size_t next = buffer_.find(kNextHeader, from);
  if (next != std::string::npos) {
    start_ = next;
    resyncing_ = false;
    return;
  }
  resyncing_ = true;
  const std::size_t keep = kNextHeader.size() - 1;
  if (buffer_.size() - start_ > keep) start_ = buffer_.size() - keep;
}

FrameEvent FrameReader::next() {
  FrameEvent event;
  if (dropping_ != 0) return event;
  if (resyncing_) {
    skip_to_next_header(start_);
    if (resyncing_) return event;
  }
  if (!in_body_) {
    const std::string_view unread = std::string_view(buffer_).substr(start_);
    const std::size_t end = unread.substr(0, kMaxHeader + 4).find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (unread.size() <= kMaxHeader + 3) return event;
      skip_to_next_header(start_ + 1);
      event.kind = FrameEvent::Kind::Skipped;
      return event;
    }
    const std::optional<std::size_t> length = content_length(unread.substr(0, end));
    if (!length) {
      skip_to_next_header(start_ + end + 4);
      event.kind = FrameEvent::Kind::Skipped;
      return event;
    }
    start_ += end + 4;
    if (*length > max_body_) {
      // Dropped as it comes; what is here already goes at once.
      const std::size_t here = buffer_.size() - start_;
      const std::size_t now = here < *length ? here : *length;
      start_ += now;
      dropping_ = *length - now;
      event.kind = FrameEvent::Kind::TooLarge;
      event.size = *length;
      return event;
    }
    in_body_ = true;
    body_size_ = *length;
  }
  if (buffer_.size() - start_ < body_size_) return event;
  event.kind = FrameEvent::Kind::Body;
  event.body = buffer_.substr(start_, body_size_);
  start_ += body_size_;
  in_body_ = false;
  // The buffer keeps only what is not read yet.
  if (start_ > 65536 && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return event;
}

std::string frame(std::string_view body) {
  std::string out = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}

}  // namespace z7::lsp
