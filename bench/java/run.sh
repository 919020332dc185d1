#!/usr/bin/env bash
# The in-process benchmark: one warm JVM calls Arquivo.z7ari on examples/tabela.asm with
# examples/z7.isa again and again and reports the microseconds per call, in debug mode
# and in console mode.
#
#   bench/java/run.sh [-b BUILD_DIR] [CALLS]
#
# Builds the JNI library in BUILD_DIR (default build-bench, set up as a Release build
# without tests when it has no cache yet), compiles the two Java classes and runs them in
# a temporary folder under Z7_BENCH_TMP (default $TMPDIR or /tmp), where debug.inf and the
# outputs are written; the file system there counts. CALLS defaults to 2000. The figures
# go to standard error; the library's own console output is discarded.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$repo/build-bench
while getopts "b:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    *) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
calls=${1:-2000}
case $build in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF >/dev/null
fi
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
  echo "run.sh: $build is not a Release build" >&2
  exit 2
fi
# bench/compare.py sets up build-bench without the JNI library.
grep -qx 'Z7_JNI:BOOL=ON' "$build/CMakeCache.txt" || cmake -S "$repo" -B "$build" -DZ7_JNI=ON >/dev/null
cmake --build "$build" --target t7sim >/dev/null
library=$(dirname "$(find "$build" -maxdepth 1 -name 'libt7sim.so' | head -n 1)")

work=$(mktemp -d "${Z7_BENCH_TMP:-${TMPDIR:-/tmp}}/z7java.XXXXXX")
trap 'rm -rf "$work"' EXIT
javac -Xlint:all -Werror -d "$work/classes" "$repo/bench/java/Arquivo.java" "$repo/bench/java/InProcessBench.java"
cp "$repo/examples/tabela.asm" "$repo/examples/z7.isa" "$work/"
echo "library: $library/libt7sim.so; source: examples/tabela.asm; $(java -version 2>&1 | head -n 1)" >&2
cd "$work"
java -Djava.library.path="$library" -cp classes InProcessBench z7.isa tabela.asm "$calls" >/dev/null
