#!/usr/bin/env bash
# CI leg: checks that no function of the library can recurse, builds the six fuzz
# targets with Clang (libFuzzer, address and undefined-behaviour sanitizers, no
# recovery), replays every seed and regression input once, then
# fuzzes each surface for 60 seconds over every core. Any sanitizer report, crash, hang
# (over 5 s) or out-of-memory stop fails the leg.
#
# An input that went over the 5 s while the cores were busy is run again alone before the
# leg fails: one that then ends well under the limit (under a fifth of it) was slowed by
# the machine's load, and is logged and set aside (in the build's artifacts/SURFACE/load/);
# one that goes over again is a hang, and fails the leg. The replay then goes on with the
# inputs it had not reached. Z7_FUZZ_SECONDS and Z7_FUZZ_SURFACES (a list of the six
# names) shorten a run by hand.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${Z7_FUZZ_BUILD:-build-fuzz}
seconds=${Z7_FUZZ_SECONDS:-60}
surfaces=${Z7_FUZZ_SURFACES:-source description both arguments run exercise}
limit=5  # libFuzzer's -timeout, in seconds
timeout_status=70  # libFuzzer's exit status after a timeout (-timeout_exitcode)
jobs=$(nproc)

source .ci/lib.sh
# Without the library, clang++ prints the bare name it was asked for, which need finds nowhere.
need "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" libclang-rt-14-dev
install_needed --no-install-recommends

echo "-- call graph of the library and the console program"
bash fuzz/check_recursion.sh

CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ7_FUZZ=ON -DZ7_TESTS=OFF -DZ7_JNI=OFF \
  -DZ7_SANITIZE=OFF -DZ7_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_source fuzz_description fuzz_both fuzz_arguments fuzz_run fuzz_exercise

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# ran_alone TARGET INPUT: runs the input once, alone; true when it ends under a fifth of
# the limit, which it logs as the machine's load; false, with the end of its log, when
# it goes over again (libFuzzer's own alarm stops it, or timeout(1) if the alarm does not
# reach it) or fails otherwise.
ran_alone() {
  local target=$1 input=$2 ms=""
  if timeout $((4 * limit)) "$target" -timeout="$limit" -rss_limit_mb=2048 "$input" >"$work/alone.log" 2>&1; then
    ms=$(sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p' "$work/alone.log" | tail -n 1)
  fi
  if [ -n "$ms" ] && [ "$ms" -lt $((limit * 1000 / 5)) ]; then
    echo "   $(basename "$input"): over ${limit} s among the others, ${ms} ms alone: the machine's load, not a hang"
    return 0
  fi
  echo "   $(basename "$input"): over ${limit} s among the others, and again when run alone${ms:+ (${ms} ms)}: a hang"
  tail -n 20 "$work/alone.log"
  return 1
}

# recheck_timeouts TARGET SURFACE-FOLDER: each timeout-* artifact that fuzzing left, run
# alone; one that was the load goes to load/. Fails at the first that goes over the limit
# again (the others stay among the artifacts).
recheck_timeouts() {
  local target=$1 dir=$2 input
  for input in "$dir"/artifacts/timeout-*; do
    [ -e "$input" ] || continue
    ran_alone "$target" "$input" || return 1
    mkdir -p "$dir/load"
    mv "$input" "$dir/load/"
  done
}

# replay TARGET SURFACE-FOLDER: every input listed (NUL-separated) in the folder's
# inputs.list, once each; nothing is written back to the input folders. When a run of
# them goes over the limit, the input it was on (libFuzzer keeps no artifact of it here:
# it printed "Running: NAME" and never "Executed NAME") is run alone, and when that was
# the load, the replay goes on with the inputs not yet run.
replay() {
  local target=$1 dir=$2 round=0 again=0 log slow input
  cp "$dir/inputs.list" "$dir/pending.list"
  while :; do
    round=$((round + 1))
    log="$dir/replay-$round.log"
    if xargs -0 -r "$target" -artifact_prefix="$dir/artifacts/" -timeout="$limit" -rss_limit_mb=2048 \
         <"$dir/pending.list" >"$log" 2>&1; then
      break
    fi
    slow=$(awk '/^Running: / { left[substr($0, 10)] = 1 }
                /^Executed / { sub(/^Executed /, ""); sub(/ in [0-9]+ ms$/, ""); delete left[$0] }
                END { for (name in left) print name }' "$log")
    if ! grep -q '^ALARM: working on the last Unit' "$log" || [ -z "$slow" ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
      tail -n 60 "$log"
      return 1
    fi
    while IFS= read -r input; do
      ran_alone "$target" "$input" || { tail -n 60 "$log"; return 1; }
      again=$((again + 1))
    done <<<"$slow"
    sed -n 's/^Running: //p' "$log" | LC_ALL=C sort >"$dir/ran"
    tr '\0' '\n' <"$dir/pending.list" | LC_ALL=C sort | LC_ALL=C comm -23 - "$dir/ran" | tr '\n' '\0' >"$dir/next.list"
    mv "$dir/next.list" "$dir/pending.list"
  done
  echo "   inputs replayed: $(tr -cd '\0' <"$dir/inputs.list" | wc -c)$([ "$again" = 0 ] || echo " ($again of them alone)")"
}

for surface in $surfaces; do
  target="$root/$build/fuzz/fuzz_$surface"
  dir="$work/$surface"
  inputs=("$root/fuzz/corpus/$surface")
  [ -d "$root/tests/fuzz-regressions/$surface" ] && inputs+=("$root/tests/fuzz-regressions/$surface")

  echo "-- replay $surface"
  mkdir -p "$dir/artifacts" "$dir/corpus"
  find "${inputs[@]}" -type f -print0 >"$dir/inputs.list"
  if ! replay "$target" "$dir"; then
    echo "replay of $surface FAILED"
    status=1
    continue
  fi

  echo "-- fuzz $surface for ${seconds} s on $jobs cores"
  # Timeouts do not stop the run: each is run again alone after it. The run then ends with
  # the status of its last job, which may be a timeout's.
  fuzzed=0
  (cd "$dir" && "$target" -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=1 -ignore_ooms=0 \
     -max_total_time="$seconds" -timeout="$limit" -timeout_exitcode="$timeout_status" -rss_limit_mb=2048 \
     -max_len=65536 -artifact_prefix="$dir/artifacts/" corpus "${inputs[@]}" >fuzz.log 2>&1) || fuzzed=$?
  if [ "$fuzzed" != 0 ] && { [ "$fuzzed" != "$timeout_status" ] || [ -n "$(ls "$dir/artifacts" | grep -v '^timeout-')" ]; }; then
    tail -n 60 "$dir/fuzz.log"
    echo "fuzzing $surface FAILED"
    status=1
  fi
  recheck_timeouts "$target" "$dir" || status=1
  # Keep them where CI can collect them: what fails the leg, and what the load slowed.
  if [ -n "$(ls -A "$dir/artifacts")" ]; then
    echo "fuzzing $surface left artifacts:"
    ls -l "$dir/artifacts"
    mkdir -p "$root/$build/artifacts/$surface"
    cp "$dir/artifacts"/* "$root/$build/artifacts/$surface/"
    status=1
  fi
  if [ -d "$dir/load" ]; then
    mkdir -p "$root/$build/artifacts/$surface/load"
    cp "$dir/load"/* "$root/$build/artifacts/$surface/load/"
  fi
  grep -E '^#[0-9]+: cov:' "$dir/fuzz.log" | tail -n 1 | sed 's/^/   last: /' || true
done
exit $status
