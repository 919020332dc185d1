// The counting allocator of a test-only build of the JNI library: operator new (every
// form) counts the allocations of the library while it is armed and fails the one whose
// number it was given; AllocSweepJni arms it through the natives below. The library is
// linked with -Bsymbolic-functions, so that its own allocations come here even when a
// sanitizer runtime loaded first has an operator new of its own.
#include <jni.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

struct AllocationCounter {
  bool armed = false;
  long long count = 0;
  long long fail_at = 0;  // 0: none fails
  bool fired = false;
};
AllocationCounter counter;

void* counted_allocation(std::size_t size, std::size_t alignment) {
  if (counter.armed) {
    ++counter.count;
    if (counter.count == counter.fail_at) {
      counter.fired = true;
      return nullptr;
    }
  }
  if (size == 0) size = 1;
  if (alignment <= alignof(max_align_t)) return std::malloc(size);
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* throwing_allocation(std::size_t size, std::size_t alignment) {
  void* p = counted_allocation(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return throwing_allocation(size, 0); }
void* operator new[](std::size_t size) { return throwing_allocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) {
  return throwing_allocation(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return throwing_allocation(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, 0); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return counted_allocation(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return counted_allocation(size, static_cast<std::size_t>(al));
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

extern "C" JNIEXPORT void JNICALL Java_AllocSweepJni_arm(JNIEnv*, jclass, jlong fail_at) {
  counter = AllocationCounter{true, 0, fail_at, false};
}
extern "C" JNIEXPORT void JNICALL Java_AllocSweepJni_disarm(JNIEnv*, jclass) { counter.armed = false; }
extern "C" JNIEXPORT jlong JNICALL Java_AllocSweepJni_counted(JNIEnv*, jclass) { return counter.count; }
extern "C" JNIEXPORT jboolean JNICALL Java_AllocSweepJni_fired(JNIEnv*, jclass) {
  return counter.fired ? JNI_TRUE : JNI_FALSE;
}
