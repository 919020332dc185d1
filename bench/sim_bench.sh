#!/usr/bin/env bash
# The simulator's benchmark: host instructions executed per simulated step, counted by
# callgrind (no dependence on the machine's load).
#
#   bench/sim_bench.sh [-b BUILD_DIR] [-j JOBS] [-p NAME]
#
# Builds t7tool (Release) in BUILD_DIR (default build-sim-bench), then runs
#   t7tool run examples/z7.isa bench/sim_loop.asm --passos 11000000
#   t7tool run examples/z7.isa bench/sim_loop.asm --passos 1000000
# under "valgrind --tool=callgrind" and prints the difference of their counts over
# 10,000,000: the cost of a step, without the start, the assembly and the report, which
# both runs share. Each run must stop at its step limit. Also prints the wall time of the
# longer run outside valgrind.
# With -p NAME, the tracked files of the checkout are copied into a temporary folder,
# bench/ledger/sim/NAME.patch (which turns one of the simulator's fast paths off) is applied
# to the copy, and the copy is built and counted instead.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=
jobs=4
patch_name=

usage() { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 2; }

while getopts "b:j:p:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    j) jobs=$OPTARG ;;
    p) patch_name=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 0 ] || usage
for tool in valgrind cmake; do
  command -v $tool >/dev/null || { echo "sim_bench.sh: $tool is not on the PATH" >&2; exit 2; }
done

source_dir=$repo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$patch_name" ]; then
  patch_file=$repo/bench/ledger/sim/$patch_name.patch
  [ -f "$patch_file" ] || { echo "sim_bench.sh: no patch $patch_file" >&2; exit 2; }
  source_dir=$work/tree
  mkdir -p "$source_dir"
  (cd "$repo" && git ls-files -z | xargs -0 tar -cf - --) | tar -xf - -C "$source_dir"
  (cd "$source_dir" && patch -s -p1 <"$patch_file")
  build=${build:-$work/build}
fi
build=${build:-$repo/build-sim-bench}

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_JNI=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target t7tool >/dev/null

isa=$repo/examples/z7.isa
program=$repo/bench/sim_loop.asm

# Executed instructions of one run of N steps.
count() {
  local n=$1
  local out=$work/cg.$n
  valgrind --tool=callgrind --callgrind-out-file="$out" "$build/t7tool" run "$isa" "$program" --passos "$n" \
    >"$work/run.$n" 2>"$work/valgrind.$n" || true
  grep -q "^passos: $n\$" "$work/run.$n" || { echo "sim_bench.sh: the run of $n steps did not reach its limit" >&2; cat "$work/run.$n" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/valgrind.$n"
}

long=$(count 11000000)
short=$(count 1000000)
start=$(date +%s.%N)
"$build/t7tool" run "$isa" "$program" --passos 11000000 >/dev/null || true
end=$(date +%s.%N)

echo "callgrind instructions: $long for 11,000,000 steps, $short for 1,000,000"
awk -v a="$long" -v b="$short" 'BEGIN { printf "host instructions per step: %.2f\n", (a - b) / 10000000 }'
awk -v s="$start" -v e="$end" 'BEGIN { printf "wall time of 11,000,000 steps outside valgrind: %.3f s\n", e - s }'
