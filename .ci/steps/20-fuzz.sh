#!/usr/bin/env bash
# CI leg: checks that no function of the library can recurse, builds the six fuzz
# targets with Clang (libFuzzer, address and undefined-behaviour sanitizers, no
# recovery), replays every seed and regression input once, then
# fuzzes each surface for 60 seconds over every core. Any sanitizer report, crash, hang
# (over 5 s) or out-of-memory stop fails the leg.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${Z7_FUZZ_BUILD:-build-fuzz}
seconds=${Z7_FUZZ_SECONDS:-60}
jobs=$(nproc)

source .ci/lib.sh
# Without the library, clang++ prints the bare name it was asked for, which need finds nowhere.
need "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" libclang-rt-14-dev
install_needed --no-install-recommends

echo "-- call graph of the library and the console program"
bash fuzz/check_recursion.sh

CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZ7_FUZZ=ON -DZ7_TESTS=OFF -DZ7_JNI=OFF \
  -DZ7_SANITIZE=OFF -DZ7_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_source fuzz_description fuzz_both fuzz_arguments fuzz_run fuzz_lsp

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for surface in source description both arguments run lsp; do
  target="$root/$build/fuzz/fuzz_$surface"
  inputs=("$root/fuzz/corpus/$surface")
  [ -d "$root/tests/fuzz-regressions/$surface" ] && inputs+=("$root/tests/fuzz-regressions/$surface")

  echo "-- replay $surface"
  mkdir -p "$work/$surface/artifacts" "$work/$surface/corpus"
  # Files given one by one run once each and nothing is written back to the folders.
  if ! find "${inputs[@]}" -type f -print0 | xargs -0 "$target" -artifact_prefix="$work/$surface/artifacts/" \
       -timeout=5 -rss_limit_mb=2048 >"$work/$surface/replay.log" 2>&1; then
    tail -n 60 "$work/$surface/replay.log"
    echo "replay of $surface FAILED"
    status=1
    continue
  fi
  grep -c '^Executed ' "$work/$surface/replay.log" | sed "s/^/   inputs replayed: /"

  echo "-- fuzz $surface for ${seconds} s on $jobs cores"
  if ! (cd "$work/$surface" && "$target" -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
        -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$work/$surface/artifacts/" corpus "${inputs[@]}" >fuzz.log 2>&1); then
    tail -n 60 "$work/$surface/fuzz.log"
    echo "fuzzing $surface FAILED"
    status=1
  fi
  if [ -n "$(ls -A "$work/$surface/artifacts")" ]; then
    echo "fuzzing $surface left artifacts:"
    ls -l "$work/$surface/artifacts"
    # Keep them where CI can collect them.
    mkdir -p "$root/$build/artifacts/$surface"
    cp "$work/$surface/artifacts"/* "$root/$build/artifacts/$surface/"
    status=1
  fi
  grep -E '^#[0-9]+: cov:' "$work/$surface/fuzz.log" | tail -n 1 | sed 's/^/   last: /' || true
done
exit $status
