/* Forced ahead of src/entry/jni_entry.cpp for the harness's own test, a t7sim.dll built
   wrongly on purpose: jni.h as it is, then JNICALL turned into __cdecl, so that the real
   entry point is compiled with the wrong convention while the function table keeps its
   own. On i686 that DLL does everything right but leave its 24 bytes of arguments on the
   stack, which fakejvm must catch. */
#ifndef Z7_WIN_CDECL_JNICALL_H
#define Z7_WIN_CDECL_JNICALL_H

#include <jni.h>

#undef JNICALL
#define JNICALL __cdecl

#endif
