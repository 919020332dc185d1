// SmallText: the text of a record field that is nearly always short (an address, a
// value, a code word). It keeps up to 15 characters in its own 16 bytes and longer texts
// on the heap, so a field costs half of a std::string and copies without a call. It reads
// like a std::string: it converts to std::string_view and std::string, compares with
// every kind of text, and is assigned from them. Nothing is cut: any length is held.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace z7 {

class SmallText {
 public:
  static constexpr std::size_t kLocal = 15;  // the longest text kept in place

  SmallText() noexcept { set_local(nullptr, 0); }
  SmallText(const char* text) : SmallText(std::string_view(text)) {}
  SmallText(std::string_view text) { init(text.data(), text.size()); }
  SmallText(const std::string& text) : SmallText(std::string_view(text)) {}
  SmallText(const SmallText& other) {
    if (other.on_heap()) {
      init(other.data(), other.size());
    } else {
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
  }
  SmallText(SmallText&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.set_local(nullptr, 0);
  }
  ~SmallText() { release(); }

  SmallText& operator=(const SmallText& other) {
    if (this == &other) return *this;
    if (other.on_heap()) {
      assign(other.data(), other.size());
    } else {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    return *this;
  }
  SmallText& operator=(SmallText&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.set_local(nullptr, 0);
    }
    return *this;
  }
  SmallText& operator=(std::string_view text) {
    assign(text.data(), text.size());
    return *this;
  }
  SmallText& operator=(const char* text) { return *this = std::string_view(text); }
  SmallText& operator=(const std::string& text) { return *this = std::string_view(text); }

  std::size_t size() const noexcept { return on_heap() ? heap_size() : kLocal - bytes_[kLocal]; }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // NUL-terminated.
  const char* data() const noexcept { return on_heap() ? heap_chars() : reinterpret_cast<const char*>(bytes_); }
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }
  void clear() noexcept {
    release();
    set_local(nullptr, 0);
  }
  std::string_view view() const noexcept {
    if (on_heap()) return std::string_view(heap_chars(), heap_size());
    return std::string_view(reinterpret_cast<const char*>(bytes_), kLocal - bytes_[kLocal]);
  }
  std::string str() const { return std::string(data(), size()); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return str().substr(pos, n); }

  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return str(); }

  friend bool operator==(const SmallText& a, const SmallText& b) noexcept {
    if (!a.on_heap() && !b.on_heap()) return std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_) == 0;
    return a.view() == b.view();
  }
  friend bool operator==(const SmallText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const SmallText& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const SmallText& a, const char* b) noexcept { return a.view() == b; }

  friend std::string operator+(const SmallText& a, const SmallText& b) { return a.str().append(b.view()); }
  friend std::string operator+(const SmallText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(const SmallText& a, const char* b) { return a.str().append(b); }
  friend std::string operator+(const SmallText& a, const std::string& b) { return a.str().append(b); }
  friend std::string operator+(std::string a, const SmallText& b) { return a.append(b.view()); }
  friend std::string operator+(const char* a, const SmallText& b) { return std::string(a).append(b.view()); }

  friend std::ostream& operator<<(std::ostream& out, const SmallText& text);

 private:
  // In place: bytes_[0..14] hold the characters followed by NULs, bytes_[15] holds
  // 15 - size, so that a text of 15 characters ends in the NUL it needs. On the heap:
  // bytes_ begins with the pointer to a block that holds the size and then the
  // characters with a NUL, and bytes_[15] is kHeap.
  static constexpr unsigned char kHeap = 0x80;

  bool on_heap() const noexcept { return bytes_[kLocal] == kHeap; }
  char* block() const noexcept {
    char* p = nullptr;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::size_t heap_size() const noexcept {
    std::size_t n = 0;
    std::memcpy(&n, block(), sizeof n);
    return n;
  }
  const char* heap_chars() const noexcept { return block() + sizeof(std::size_t); }

  // Fills the bytes for a text of n <= kLocal characters, which must not lie in bytes_,
  // without a call: two copies that overlap where the text is shorter than their sum
  // cover any length. Only stores: the bytes are not read back while they are written.
  void set_local(const char* text, std::size_t n) noexcept {
    std::memset(bytes_, 0, sizeof bytes_);
    if (n >= 8) {
      std::memcpy(bytes_, text, 8);
      std::memcpy(bytes_ + n - 8, text + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(bytes_, text, 4);
      std::memcpy(bytes_ + n - 4, text + n - 4, 4);
    } else if (n > 0) {
      bytes_[0] = static_cast<unsigned char>(text[0]);
      bytes_[n / 2] = static_cast<unsigned char>(text[n / 2]);
      bytes_[n - 1] = static_cast<unsigned char>(text[n - 1]);
    }
    bytes_[kLocal] = static_cast<unsigned char>(kLocal - n);
  }
  void init(const char* text, std::size_t n) {
    if (n <= kLocal) {
      set_local(text, n);
    } else {
      init_heap(text, n);
    }
  }
  // `text` may lie inside this text: a text in bytes_ is copied out first, a heap block
  // is freed only once the new form is made.
  void assign(const char* text, std::size_t n) {
    if (n > kLocal) return assign_heap(text, n);
    if (on_heap()) {
      char* old = block();
      set_local(text, n);
      delete[] old;
      return;
    }
    const std::less_equal<const void*> le;
    if (n != 0 && le(bytes_, text) && le(text, bytes_ + kLocal)) {
      char copy[kLocal];
      std::memcpy(copy, text, n);
      return set_local(copy, n);
    }
    set_local(text, n);
  }
  void init_heap(const char* text, std::size_t n);
  void assign_heap(const char* text, std::size_t n);
  void release() noexcept {
    if (on_heap()) delete[] block();
  }

  alignas(8) unsigned char bytes_[kLocal + 1];
};

}  // namespace z7
