#!/usr/bin/env bash
# Source coverage that a set of corpora reaches: builds the replay programs with Clang's
# coverage instrumentation in BUILD, replays every corpus folder given for each surface,
# and prints llvm-cov's line, function and branch report over src/.
#
#   fuzz/coverage.sh BUILD CORPORA_ROOT
#
# CORPORA_ROOT holds one folder per surface (source, description, both, arguments), as
# fuzz/corpus does and as fuzz/campaign.sh leaves under OUT/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1")
corpora=$(realpath "$2")
llvm=${LLVM_BIN:-/usr/lib/llvm-14/bin}

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZ7_SANITIZE=OFF -DZ7_JNI=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" -j"$(nproc)" --target z7_replay_source z7_replay_description z7_replay_both \
  z7_replay_arguments >/dev/null
rm -f "$build"/cov-*.profraw
objects=()
for surface in source description both arguments; do
  [ -d "$corpora/$surface" ] || continue
  LLVM_PROFILE_FILE="$build/cov-$surface.profraw" "$build/tests/robust/z7_replay_$surface" "$corpora/$surface"
  objects+=(-object "$build/tests/robust/z7_replay_$surface")
done
"$llvm/llvm-profdata" merge -sparse "$build"/cov-*.profraw -o "$build/cov.profdata"
"$llvm/llvm-cov" report -instr-profile="$build/cov.profdata" "${objects[@]:1}" "$root/src"
