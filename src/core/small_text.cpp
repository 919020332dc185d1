// SmallText: texts up to 15 characters in place, longer ones in a heap block that holds
// the size and the NUL-terminated characters.
#include "core/small_text.hpp"

#include <ostream>

namespace z7 {

namespace {

char* new_block(const char* text, std::size_t n) {
  char* block = new char[sizeof(std::size_t) + n + 1];
  std::memcpy(block, &n, sizeof n);
  std::memcpy(block + sizeof n, text, n);
  block[sizeof n + n] = '\0';
  return block;
}

}  // namespace

void SmallText::init_heap(const char* text, std::size_t n) {
  char* block = new_block(text, n);
  std::memset(bytes_, 0, sizeof bytes_);
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kLocal] = kHeap;
}

void SmallText::assign_heap(const char* text, std::size_t n) {
  char* block = new_block(text, n);
  release();
  std::memset(bytes_, 0, sizeof bytes_);
  std::memcpy(bytes_, &block, sizeof block);
  bytes_[kLocal] = kHeap;
}

std::ostream& operator<<(std::ostream& out, const SmallText& text) { return out << text.view(); }

}  // namespace z7
