#!/usr/bin/env bash
# CI leg: the style the code is held to. Every .cpp and .hpp under src/ and tests/ must be
# laid out as clang-format-14 lays it out (.clang-format), and clang-tidy-14 must find
# nothing (.clang-tidy) in the .cpp files of src/ and tests/ or in the project's headers
# they include. The compile database comes from a configure of its own, as the README's
# test build is configured (tests on, JNI on when a JDK is there); nothing is built, since
# no source or header under src/ or tests/ is generated. A file that this configure does
# not compile (the Windows half of the file I/O) is named and left out of clang-tidy.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd -P)
build=${Z7_TIDY_BUILD:-build-tidy}
jobs=$(nproc)

source .ci/lib.sh
need clang-format-14 clang-format-14
need run-clang-tidy-14 clang-tidy-14
need /usr/include/gtest/gtest.h libgtest-dev
install_needed --no-install-recommends

echo "-- clang-format-14: every .cpp and .hpp under src/ and tests/"
mapfile -t sources < <(find src tests -type f \( -name '*.cpp' -o -name '*.hpp' \) | LC_ALL=C sort)
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -n 8 -P "$jobs" sh -c 'for f; do clang-format-14 --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  LC_ALL=C sort)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "style leg: ${#unformatted[@]} of ${#sources[@]} files are not as clang-format-14 lays them out:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "(clang-format-14 -i FILE... lays them out)" >&2
  exit 1
fi
echo "${#sources[@]} files, all formatted"

echo "-- compile database"
jni=OFF
command -v javac >/dev/null && jni=ON
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZ7_WERROR=ON -DZ7_TESTS=ON -DZ7_JNI="$jni" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
[ "$jni" = ON ] || echo "no javac: the JNI library is not configured, and src/entry/jni_entry.cpp not checked"

# The .cpp files of src/ and tests/ in the database, and those that are not in it.
mapfile -t tidy_files < <(python3 - "$build/compile_commands.json" "$root" <<'EOF'
import json, os, sys
db, root = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(db)):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.split(os.sep)[0] in ("src", "tests"):
        seen.add(rel)
for rel in sorted(seen):
    print(rel)
EOF
)
mapfile -t all_cpp < <(find src tests -type f -name '*.cpp' | LC_ALL=C sort)
mapfile -t outside < <(comm -23 <(printf '%s\n' "${all_cpp[@]}") <(printf '%s\n' "${tidy_files[@]}"))
if [ ${#tidy_files[@]} -eq 0 ]; then
  echo "style leg: no .cpp file of src/ or tests/ in $build/compile_commands.json" >&2
  exit 1
fi
[ ${#outside[@]} -eq 0 ] || echo "not compiled in this configure, so not checked: ${outside[*]}"

echo "-- clang-tidy-14: ${#tidy_files[@]} files, $jobs at a time"
# run-clang-tidy-14 takes regular expressions of paths: the root, escaped, then src/ or tests/.
root_re=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
# It prints each command and clang's count of the warnings it kept quiet (system headers);
# only the findings are left in the log, without the colours it asks for.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "^$root_re/(src|tests)/.*\\.cpp\$" 2>&1 |
  sed -e 's/\x1b\[[0-9;]*m//g' | grep -Ev '^clang-tidy-14 |^[0-9]+ warnings? generated\.$' | tee "$log" ||
  status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  # A finding in a header comes once for every file that includes it: each once here.
  mapfile -t findings < <(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$log" | LC_ALL=C sort -u)
  echo "style leg: clang-tidy-14 failed (its log is above); ${#findings[@]} distinct findings:" >&2
  printf '  %s\n' "${findings[@]}" >&2
  exit 1
fi
echo "no findings"
