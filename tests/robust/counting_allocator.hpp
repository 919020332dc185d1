// A counting allocator for the fault-injection tests: the global operator new, in every
// form, counts the allocations while it is armed and fails the one whose number it was
// given (nullptr from the nothrow forms, std::bad_alloc from the others). It defines the
// replaceable allocation functions, so exactly one file of a program includes it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace z7alloc {

struct AllocationCounter {
  bool armed = false;
  long long count = 0;
  long long fail_at = 0;  // 0: none fails
  bool fired = false;
};
inline AllocationCounter counter;

inline void* counted_allocation(std::size_t size, std::size_t alignment) {
  if (counter.armed) {
    ++counter.count;
    if (counter.count == counter.fail_at) {
      counter.fired = true;
      return nullptr;
    }
  }
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

inline void* throwing_allocation(std::size_t size, std::size_t alignment) {
  void* p = counted_allocation(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace z7alloc

void* operator new(std::size_t size) { return z7alloc::throwing_allocation(size, 0); }
void* operator new[](std::size_t size) { return z7alloc::throwing_allocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) {
  return z7alloc::throwing_allocation(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return z7alloc::throwing_allocation(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return z7alloc::counted_allocation(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return z7alloc::counted_allocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return z7alloc::counted_allocation(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return z7alloc::counted_allocation(size, static_cast<std::size_t>(al));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
