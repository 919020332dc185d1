#!/usr/bin/env bash
# Shows that assembly time grows linearly with the length of the source.
#
#   bench/linearity.sh [-b BUILD_DIR] [-r RUNS] [-d flat|chain] [LINES ...]
#
# Builds the console program in BUILD_DIR (default build-bench, configured as a Release
# build when it has no cache yet), writes a program of each size with gen_program.py
# (default sizes 10000 and 100000; add 1000000 for a longer run), assembles each RUNS
# times (default 5) with the listing switch, every run in a fresh folder, checks that
# each run ended with exit status 0 and "SUCESSO." on standard output, and prints the
# median wall-clock and CPU (user + system) time per size and the time per line.
# With -d, the same for `t7tool check` on descriptions of LINES definitions of the effect
# notation above "$INST" (gen_description.py 0 --definitions LINES, each definition a
# number with -d flat, the one before it with -d chain); each run must end with exit
# status 0 and print nothing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
runs=5
definitions=

while getopts "b:r:d:h" opt; do
  case $opt in
    b) build=$OPTARG ;;
    r) runs=$OPTARG ;;
    d) definitions=$OPTARG ;;
    *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
case $definitions in
  "" | flat | chain) ;;
  *) echo "linearity.sh: -d takes flat or chain" >&2; exit 2 ;;
esac
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
case $build in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_JNI=OFF >/dev/null
fi
if ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt"; then
  echo "linearity.sh: $build is not a Release build" >&2
  exit 2
fi
if [ -n "$definitions" ]; then
  cmake --build "$build" --target t7tool >/dev/null
else
  cmake --build "$build" --target z7ari >/dev/null
fi
z7ari=$build/z7ari
t7tool=$build/t7tool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

if [ -n "$definitions" ]; then
  echo "t7tool: $t7tool"
  echo "command per run: t7tool check d.isa, LINES definitions ($definitions) above \$INST (median of $runs runs)"
else
  echo "z7ari: $z7ari"
  echo "command per run: z7ari prog.asm -l - z7.isa (median of $runs runs)"
fi
printf '%10s %10s %10s %16s %16s\n' lines "wall s" "cpu s" "wall us/line" "cpu us/line"

TIMEFORMAT='%3R %3U %3S'
results=()
for lines in "${sizes[@]}"; do
  dir=$work/$lines
  mkdir -p "$dir"
  if [ -n "$definitions" ]; then
    chain=()
    [ "$definitions" = chain ] && chain=(--chain)
    python3 "$repo/bench/gen_description.py" 0 --definitions "$lines" "${chain[@]}" -o "$dir/d.isa"
  else
    python3 "$repo/bench/gen_program.py" "$lines" -o "$dir/prog.asm"
  fi
  : > "$dir/wall"
  : > "$dir/cpu"
  for run in $(seq "$runs"); do
    rundir=$dir/run$run
    mkdir "$rundir"
    if [ -n "$definitions" ]; then
      cp "$dir/d.isa" "$rundir/"
      if ! { time (cd "$rundir" && "$t7tool" check d.isa >stdout 2>stderr); } 2>"$rundir/time"; then
        echo "linearity.sh: $lines definitions, run $run: exit status not 0" >&2
        tail -n 5 "$rundir/stdout" "$rundir/stderr" >&2
        exit 1
      fi
      if [ -s "$rundir/stdout" ] || [ -s "$rundir/stderr" ]; then
        echo "linearity.sh: $lines definitions, run $run: t7tool check found problems" >&2
        head -n 5 "$rundir/stdout" "$rundir/stderr" >&2
        exit 1
      fi
    else
      cp "$dir/prog.asm" "$repo/examples/z7.isa" "$rundir/"
      if ! { time (cd "$rundir" && "$z7ari" prog.asm -l - z7.isa >stdout 2>stderr); } 2>"$rundir/time"; then
        echo "linearity.sh: $lines lines, run $run: exit status not 0" >&2
        tail -n 5 "$rundir/stdout" "$rundir/stderr" >&2
        exit 1
      fi
      if ! grep -q 'SUCESSO\.' "$rundir/stdout"; then
        echo "linearity.sh: $lines lines, run $run: no SUCESSO. on standard output" >&2
        tail -n 5 "$rundir/stdout" >&2
        exit 1
      fi
    fi
    read -r real user sys <"$rundir/time"
    echo "$real" >>"$dir/wall"
    awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f\n", u + s }' >>"$dir/cpu"
    rm -rf "$rundir"
  done
  wall=$(median <"$dir/wall")
  cpu=$(median <"$dir/cpu")
  awk -v n="$lines" -v w="$wall" -v c="$cpu" \
    'BEGIN { printf "%10d %10.3f %10.3f %16.2f %16.2f\n", n, w, c, w / n * 1e6, c / n * 1e6 }'
  results+=("$lines $wall $cpu")
done

if [ ${#results[@]} -gt 1 ]; then
  printf '%s\n' "${results[@]}" | awk '
    NR == 1 { n0 = $1; w0 = $2 / $1; c0 = $3 / $1; next }
    { printf "time per line at %d lines against %d lines: wall x%.2f, cpu x%.2f\n", $1, n0, ($2 / $1) / w0, ($3 / $1) / c0 }'
fi
