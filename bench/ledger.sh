#!/usr/bin/env bash
# Measures what one fast path saves: callgrind's count of executed instructions per
# source line, with the fast path and without it.
#
#   bench/ledger.sh [-j JOBS] [-k DIR] NAME ...
#   bench/ledger.sh -l
#
# For each NAME, bench/ledger/NAME.patch disables that fast path. The tracked files of
# this checkout, as they stand, are copied twice into a temporary folder (or DIR with
# -k, which is kept); the patch is applied to the second copy; both are built as
# Release (console program only, JOBS parallel jobs, default 4). Both programs then
# assemble the 100,000-line program of bench/gen_mix.py under
# "valgrind --tool=callgrind" with "z7ari PROG.ASM -l - z7.isa" (the run that
# "bench/compare.py --callgrind 100000" counts), must end with "SUCESSO." and must
# write the same HEX image and listing. Printed per NAME: instructions per line with
# and without the fast path, what it saves per line, and that saving as a share of the
# instructions per line without it.
# The copy with every fast path is built and counted once for all the names.
# -l lists the names.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
patches=$repo/bench/ledger
jobs=4
keep=
lines=100000

usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 2; }

while getopts "j:k:lh" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    k) keep=$OPTARG ;;
    l) for p in "$patches"/*.patch; do basename "$p" .patch; done; exit 0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || usage
for name in "$@"; do
  [ -f "$patches/$name.patch" ] || { echo "ledger.sh: no patch $patches/$name.patch" >&2; exit 2; }
done
for tool in valgrind patch cmake python3; do
  command -v $tool >/dev/null || { echo "ledger.sh: $tool is not on the PATH" >&2; exit 2; }
done

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# Copies the tracked files of the checkout, with their changes, into $1.
copy_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$repo" && git ls-files -z | xargs -0 tar -cf - --) | tar -xf - -C "$1"
}

# Builds the console program of the tree $1 as Release; prints its path.
build() {
  cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_JNI=OFF >/dev/null
  cmake --build "$1/build" --target z7ari -j "$jobs" >/dev/null
  echo "$1/build/z7ari"
}

# Runs z7ari $1 on the program in a run folder $2 under callgrind; prints the total.
count() {
  local z7ari=$1 dir=$2
  mkdir -p "$dir"
  cp "$work/prog/PROG.ASM" "$repo/examples/z7.isa" "$dir/"
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$z7ari" PROG.ASM -l - z7.isa \
    >stdout 2>valgrind.log) || { echo "ledger.sh: $z7ari failed in $dir" >&2; exit 1; }
  grep -q 'SUCESSO\.' "$dir/stdout" || { echo "ledger.sh: no SUCESSO. in $dir/stdout" >&2; exit 1; }
  sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$dir/callgrind.out" | head -n 1
}

mkdir -p "$work/prog"
python3 "$repo/bench/gen_mix.py" "$lines" "$work/prog/PROG"

copy_tree "$work/with"
with_ir=$(count "$(build "$work/with")" "$work/with/run")

printf '%-22s %14s %14s %12s %8s\n' "fast path" "with /line" "without /line" "saved /line" "share"
for name in "$@"; do
  tree=$work/without-$name
  copy_tree "$tree"
  patch -d "$tree" -p1 --forward --batch --fuzz=0 --silent -i "$patches/$name.patch" ||
    { echo "ledger.sh: $name.patch does not apply" >&2; exit 1; }
  without_ir=$(count "$(build "$tree")" "$tree/run")
  for out in PROG.hex PROG.txt; do
    cmp -s "$work/with/run/$out" "$tree/run/$out" ||
      { echo "ledger.sh: $name: $out differs without the fast path" >&2; exit 1; }
  done
  awk -v n="$name" -v w="$with_ir" -v o="$without_ir" -v l="$lines" 'BEGIN {
    printf "%-22s %14.1f %14.1f %12.1f %7.2f%%\n", n, w / l, o / l, (o - w) / l, 100 * (o - w) / o }'
done
