#!/usr/bin/env bash
# CI leg: the concurrency test under ThreadSanitizer and the repeated-runs test under
# LeakSanitizer alone, each in a build of its own (Clang; these sanitizers cannot share
# a build with AddressSanitizer). Any report fails the leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
prefix=${Z7_ROBUST_BUILD_PREFIX:-build-}

echo "-- ThreadSanitizer: 8 threads x 100 runs"
CXX=clang++ cmake -S . -B ${prefix}tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ7_SANITIZE=OFF -DZ7_JNI=OFF -DZ7_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build ${prefix}tsan -j"$jobs" --target z7_robust_threads
TSAN_OPTIONS="halt_on_error=1 exitcode=66" ${prefix}tsan/tests/robust/z7_robust_threads

echo "-- LeakSanitizer: 10,000 runs in one process"
CXX=clang++ cmake -S . -B ${prefix}lsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ7_SANITIZE=OFF -DZ7_JNI=OFF -DZ7_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=leak -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=leak >/dev/null
cmake --build ${prefix}lsan -j"$jobs" --target z7_robust_repeat
LSAN_OPTIONS="exitcode=23" ${prefix}lsan/tests/robust/z7_robust_repeat 10000
