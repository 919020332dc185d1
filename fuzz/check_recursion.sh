#!/usr/bin/env bash
# Fails when any function of the library, the JNI entry, the console program, the
# simulator or the language server (and the JSON reader and writer it reads and answers
# with) can call itself, directly or through others: compiles every file of src/io (its
# POSIX half), core, diag, isa, passes, output, entry, sim and lsp, tool/json.cpp and
# tool/json_value.cpp, and the console program (src/cli/main.cpp, entry_posix.cpp), to
# LLVM bitcode (standard-library templates included as instantiated), links them, and looks for a strongly connected component of the call
# graph with more than one function or with a self-loop. Calls through pointers and into
# the compiled standard library are not seen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
llvm=${LLVM_BIN:-/usr/lib/llvm-14/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jni=$(dirname "$(find /usr/lib/jvm -name jni.h 2>/dev/null | head -n 1)")
n=0
for f in "$root"/src/io/textio.cpp "$root"/src/io/file.cpp "$root"/src/io/file_posix.cpp "$root"/src/{core,diag,isa,passes,output,entry,sim,lsp}/*.cpp \
  "$root/src/tool/json.cpp" "$root/src/tool/json_value.cpp" "$root/src/cli/main.cpp" "$root/src/cli/entry_posix.cpp"; do
  n=$((n + 1))
  clang++ -std=c++20 -O1 -Xclang -disable-llvm-passes -emit-llvm -c -I"$root/src" -I"$jni" -I"$jni/linux" -DZ7_VERSION='"0"' \
    "$f" -o "$work/$n.bc"
done
"$llvm/llvm-link" "$work"/*.bc -o "$work/all.bc"
"$llvm/opt" -enable-new-pm=0 -print-callgraph-sccs -disable-output "$work/all.bc" >"$work/sccs.txt" 2>&1
cycles=$(grep -E 'Has self-loop|^SCC #[0-9]+ : [^ ]+, [^ ]' "$work/sccs.txt" | c++filt || true)
if [ -n "$cycles" ]; then
  echo "recursion in the call graph:"
  echo "$cycles"
  exit 1
fi
echo "no recursion: $(grep -c '^SCC #' "$work/sccs.txt") functions over $n files, every one its own component without a self-loop"
