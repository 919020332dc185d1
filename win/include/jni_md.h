/* The machine-dependent part of the JNI interface for Windows (x86-64 and i686), for
   building t7sim.dll with mingw-w64 against a JDK that ships only the header of another
   platform. The platform-neutral jni.h includes this file by its name. */
#ifndef Z7_WIN_JNI_MD_H
#define Z7_WIN_JNI_MD_H

#ifndef _WIN32
#error "this jni_md.h is for Windows builds only"
#endif

/* Native methods leave the DLL by name, and a Windows JVM calls them with the standard
   calling convention (it matters on i686 only, where it also decorates the name, which
   the linker's --kill-at removes again). */
#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

/* Both Windows targets are LLP64 or ILP32: long is 32 bits, long long 64. */
typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
