// A t7sim.dll built wrongly on purpose, for the harness's own test: the real entry point,
// compiled with __cdecl in place of JNICALL (__stdcall). On i686 it does everything
// right but leave its 24 bytes of arguments on the stack, which fakejvm must catch. The
// function table of jni.h keeps its JNICALL; only the entry point's convention changes.
#include <jni.h>

#undef JNICALL
#define JNICALL __cdecl
#include "entry/jni_entry.cpp"
