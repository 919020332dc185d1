// The library's one entry point: the native method z7ari of the Java class Arquivo.
// Its four strings (description, source, listing switch, debug switch) fill the argument
// vector as slots 3, 0, 1 and 2, and the driver runs on the calling thread.
#include <jni.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "entry/driver.hpp"
#include "entry/java_name.hpp"

namespace {

// The chars of a Java string, released when it goes, on every path.
struct StringChars {
  JNIEnv* env;
  jstring s;
  const char* chars;
  StringChars(JNIEnv* e, jstring str) : env(e), s(str), chars(e->GetStringUTFChars(str, nullptr)) {}
  StringChars(const StringChars&) = delete;
  StringChars& operator=(const StringChars&) = delete;
  ~StringChars() {
    if (chars != nullptr) env->ReleaseStringUTFChars(s, chars);
  }
};

// The text of a Java string: the modified UTF-8 of GetStringUTFChars with its surrogate
// pairs in standard UTF-8; a null reference or a failed call gives the empty text.
std::string string_bytes(JNIEnv* env, jstring s) {
  if (s == nullptr) return std::string();
  const StringChars got(env, s);
  if (got.chars == nullptr) {
    // The failed call left an OutOfMemoryError pending; the run goes on without the text.
    env->ExceptionClear();
    return std::string();
  }
  return z7::standard_utf8(got.chars);
}

// Whether the debug switch is "-D", read without memory of the library's own; false when
// the JVM cannot give the text (whose exception is then cleared).
bool debug_switch_is_set(JNIEnv* env, jstring s) {
  if (s == nullptr) return false;
  const StringChars got(env, s);
  if (got.chars == nullptr) {
    env->ExceptionClear();
    return false;
  }
  return std::strcmp(got.chars, "-D") == 0;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL Java_Arquivo_z7ari(JNIEnv* env, jobject, jstring s1, jstring s2, jstring s3,
                                                     jstring s4) {
  try {
    std::string description = string_bytes(env, s1);
    std::string source = string_bytes(env, s2);
    std::string list_switch = string_bytes(env, s3);
    std::string debug_switch = string_bytes(env, s4);
    std::vector<std::string> argv{source, list_switch, debug_switch, description};
    return z7::assemble(4, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began: reported as the run would report it.
    z7::report_out_of_memory(debug_switch_is_set(env, s4) ? 1 : 0, nullptr);
    return 0;
  } catch (...) {
    // No exception may cross into the Java virtual machine.
    return 0;
  }
}
