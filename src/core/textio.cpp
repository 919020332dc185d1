// Binary-mode files with the text conventions applied by hand: CR LF on output, CR
// dropped and 0x1A as the end on input. On Windows, names are opened by their UTF-16 form
// and standard output is switched to binary mode.
#include "core/textio.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// NOGDI: wingdi.h would make TextOut a macro.
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

#include <cstring>
#endif

namespace z7 {

#ifdef _WIN32
namespace {

// The UTF-16 form of a name in modified UTF-8, as GetStringUTFChars gives it (a character
// beyond U+FFFF comes as its two surrogates, three bytes each); the four-byte sequences of
// standard UTF-8 are taken too. False for any other bytes, and for U+0000 (C0 80), which
// no Windows name can hold.
bool wide_name(const std::string& name, std::wstring& wide) {
  wide.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = p + name.size();
  const auto follows = [&](std::ptrdiff_t count) {
    if (end - p <= count) return false;
    for (std::ptrdiff_t k = 1; k <= count; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    return true;
  };
  while (p < end) {
    const unsigned lead = *p;
    unsigned long cp = 0;
    if (lead < 0x80) {
      cp = lead;
      p += 1;
    } else if ((lead & 0xE0) == 0xC0 && follows(1)) {
      cp = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (cp < 0x80) return false;
      p += 2;
    } else if ((lead & 0xF0) == 0xE0 && follows(2)) {
      cp = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (cp < 0x800) return false;
      p += 3;
    } else if ((lead & 0xF8) == 0xF0 && follows(3)) {
      cp = ((lead & 0x07ul) << 18) | ((p[1] & 0x3Ful) << 12) | ((p[2] & 0x3Ful) << 6) | (p[3] & 0x3Ful);
      if (cp < 0x10000 || cp > 0x10FFFF) return false;
      p += 4;
    } else {
      return false;
    }
    if (cp == 0) return false;
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(cp);
    }
  }
  return true;
}

// What the narrow fopen would make of the bytes: the ANSI code page.
std::wstring ansi_name(const std::string& name) {
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
  return wide;
}

FilePtr open_wide(const std::wstring& name, const char* mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(name), ec)) return nullptr;
  std::wstring binary_mode(mode, mode + std::strlen(mode));
  binary_mode += L'b';
  return FilePtr(_wfopen(name.c_str(), binary_mode.c_str()));
}

}  // namespace

void set_binary_mode(std::FILE* f) {
  if (f == nullptr) return;
  // Without a console (a JVM started as a window program) stdout may have no descriptor,
  // and _setmode must not be given one that is not there.
  const int fd = _fileno(f);
  if (fd >= 0) _setmode(fd, _O_BINARY);
}
#endif

FilePtr open_binary(const std::string& name, const char* mode) {
  if (name.find('\0') != std::string::npos) return nullptr;
#ifdef _WIN32
  // A name that is not (modified) UTF-8 did not come from the JVM; it is taken in the ANSI
  // code page, as the narrow C library functions would take it.
  std::wstring wide;
  if (!wide_name(name, wide)) wide = ansi_name(name);
  return open_wide(wide, mode);
#else
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(name), ec);
  if (std::filesystem::is_directory(status)) return nullptr;
  if (std::string_view(mode) == "w" && std::filesystem::is_regular_file(status)) {
    if (std::FILE* f = std::fopen(name.c_str(), "r+b")) return FilePtr(f, FileCloser{true});
  }
  std::string binary_mode = std::string(mode) + "b";
  return FilePtr(std::fopen(name.c_str(), binary_mode.c_str()));
#endif
}

void FileCloser::operator()(std::FILE* f) const {
  if (f == nullptr) return;
#ifndef _WIN32
  if (cut_at_end && std::fflush(f) == 0) {
    const off_t end = ftello(f);
    if (end >= 0 && ftruncate(fileno(f), end) != 0) {
      // The file keeps a tail of its old content; nothing else can be done here.
    }
  }
#endif
  std::fclose(f);
}

void TextOut::write(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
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

void TextOut::flush() {
  if (sink_ == nullptr) return;
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), sink_);
  buffer_.clear();
  std::fflush(sink_);
}

namespace {

// The bytes that end a run of line text: line feed, CR, NUL and 0x1A.
constexpr std::array<bool, 256> kStopBytes = [] {
  std::array<bool, 256> t{};
  t['\n'] = t['\r'] = t['\0'] = t[0x1A] = true;
  return t;
}();

bool is_stop_byte(char c) { return kStopBytes[static_cast<unsigned char>(c)]; }

// The position of the first stop byte in data[pos, size), or size. Eight bytes at a
// time: a byte of w ^ pattern is zero where w holds the pattern, and (v - 0x01..) & ~v &
// 0x80.. flags the lowest zero byte of v exactly (a flag above it may be false).
std::size_t find_stop_byte(const char* data, std::size_t pos, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  // The first byte in memory is the lowest of the word only on a little-endian machine.
  for (; std::endian::native == std::endian::little && pos + 8 <= size; pos += 8) {
    std::uint64_t w;
    std::memcpy(&w, data + pos, sizeof w);
    std::uint64_t hits = zero_bytes(w ^ ('\n' * kOnes)) | zero_bytes(w ^ ('\r' * kOnes)) | zero_bytes(w) |
                         zero_bytes(w ^ (0x1A * kOnes));
    // The lowest flag of each pattern is exact, so the lowest flag of all of them is.
    if (hits != 0) return pos + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
  }
  while (pos < size && !is_stop_byte(data[pos])) ++pos;
  return pos;
}

}  // namespace

bool LineReader::refill() {
  if (source_ == nullptr || ended_) return false;
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
  const std::size_t n = std::fread(block_.get(), 1, kBlock, source_);
  data_ = block_.get();
  size_ = n;
  pos_ = 0;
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
      return any;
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

int LineReader::get() {
  for (;;) {
    if (ended_) return -1;
    if (pos_ >= size_ && !refill()) {
      ended_ = true;
      return -1;
    }
    unsigned char c = static_cast<unsigned char>(data_[pos_++]);
    if (c == '\r') continue;
    if (c == 0x1A) {
      ended_ = true;
      return -1;
    }
    return c;
  }
}

}  // namespace z7
