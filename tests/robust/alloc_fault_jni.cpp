// The counting allocator (counting_allocator.hpp) in a test-only build of the JNI library:
// AllocSweepJni arms it through the natives below. The library is linked with
// -Bsymbolic-functions, so that its own allocations come here even when a sanitizer
// runtime loaded first has an operator new of its own.
#include <jni.h>

#include "counting_allocator.hpp"

using z7alloc::AllocationCounter;
using z7alloc::counter;

extern "C" JNIEXPORT void JNICALL Java_AllocSweepJni_arm(JNIEnv*, jclass, jlong fail_at) {
  counter = AllocationCounter{true, 0, fail_at, false};
}
extern "C" JNIEXPORT void JNICALL Java_AllocSweepJni_disarm(JNIEnv*, jclass) { counter.armed = false; }
extern "C" JNIEXPORT jlong JNICALL Java_AllocSweepJni_counted(JNIEnv*, jclass) { return counter.count; }
extern "C" JNIEXPORT jboolean JNICALL Java_AllocSweepJni_fired(JNIEnv*, jclass) {
  return counter.fired ? JNI_TRUE : JNI_FALSE;
}
