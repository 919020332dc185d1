# Cross-compiling for Windows with Debian's mingw-w64 compilers, win32 thread model.
# Included by the per-target toolchain files, which set Z7_MINGW_TRIPLE first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${Z7_MINGW_TRIPLE}-g++-win32)
set(CMAKE_C_COMPILER ${Z7_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_RC_COMPILER ${Z7_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${Z7_MINGW_TRIPLE}-objdump)

# Libraries and headers come from the target tree only; programs (javac, objdump, wine)
# from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${Z7_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
