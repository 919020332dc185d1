# Toolchain file: 32-bit Windows (i686-w64-mingw32).
#   cmake -S . -B build-win32 --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
set(CMAKE_SYSTEM_PROCESSOR x86)
set(Z7_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
