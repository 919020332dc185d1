#!/usr/bin/env bash
# CI leg: memory exhausted under `ulimit -v`, through the console program, the JNI
# library and t7tool, in an optimised build of its own (AddressSanitizer builds cannot run
# under a limit of virtual memory).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
prefix=${Z7_MEMORY_BUILD_PREFIX:-build-}

cmake -S . -B ${prefix}memory -DCMAKE_BUILD_TYPE=Release -DZ7_WERROR=ON -DZ7_TESTS=OFF >/dev/null
cmake --build ${prefix}memory -j"$jobs" --target z7ari t7sim t7tool
bash tests/robust/out_of_memory_ulimit.sh ${prefix}memory
