#!/usr/bin/env bash
# The long fuzzing campaign: for each surface, libFuzzer jobs over every core until the
# wanted number of executions at -max_len=65536, then at -max_len=4194304 -len_control=0,
# then AFL++ instances until the wanted number of executions; prints the figures (runs,
# reports, coverage features) and leaves logs, corpora and any crash under OUT.
#
#   fuzz/campaign.sh LIBFUZZER_BUILD AFL_BUILD OUT
#
# LIBFUZZER_BUILD: a build with -DZ7_FUZZ=ON and CXX=clang++; AFL_BUILD: the same with
# CXX=afl-clang-fast++ (empty to skip AFL++). Environment: RUNS (default 10000000),
# LONG_RUNS (1000000), AFL_RUNS (1000000), SURFACES ("source description both arguments"),
# JOBS (nproc), PHASES ("short long afl": which of the three to run). Exit status 1 when any run reported a crash, a hang or an out-of-memory stop.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lf_build=$(realpath "$1")
afl_build=${2:+$(realpath "$2")}
out=$(realpath -m "$3")
runs=${RUNS:-10000000}
long_runs=${LONG_RUNS:-1000000}
afl_runs=${AFL_RUNS:-1000000}
surfaces=${SURFACES:-"source description both arguments"}
jobs=${JOBS:-$(nproc)}
phases=" ${PHASES:-short long afl} "
long_jobs=$(( jobs > 8 ? 8 : jobs ))  # 4 MiB inputs: keep jobs x rss limit inside memory
failed=0

mkdir -p "$out"
summary="$out/summary.txt"
: > "$summary"
say() { echo "$*" | tee -a "$summary"; }

# One libFuzzer phase of one surface: JOBS processes, each -runs=total/JOBS, sharing a corpus.
libfuzzer_phase() {
  local surface=$1 phase=$2 total=$3 njobs=$4
  shift 4
  local dir="$out/$phase/$surface"
  mkdir -p "$dir/logs" "$dir/artifacts" "$out/corpus/$surface"
  local per_job=$(( (total + njobs - 1) / njobs ))
  local start=$SECONDS
  (cd "$dir/logs" && "$lf_build/fuzz/fuzz_$surface" -jobs="$njobs" -workers="$njobs" -runs="$per_job" \
     -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$@" \
     "$out/corpus/$surface" >/dev/null 2>&1)
  local done_runs reports cov
  done_runs=$(cat "$dir"/logs/fuzz-*.log | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  reports=$(cat "$dir"/logs/fuzz-*.log | grep -cE '^==[0-9]+==ERROR|runtime error:|ERROR: libFuzzer|^SUMMARY:')
  cov=$(cat "$dir"/logs/fuzz-*.log | grep -oE 'cov: [0-9]+ ft: [0-9]+' | sort -t' ' -k2,2n -k4,4n | tail -1)
  local artifacts
  artifacts=$(find "$dir/artifacts" -type f | wc -l)
  say "$phase $surface: runs=$done_runs reports=$reports artifacts=$artifacts max_${cov:-cov: ?} seconds=$((SECONDS - start))"
  if [ "$reports" -ne 0 ] || [ "$artifacts" -ne 0 ] || [ "$done_runs" -lt "$total" ]; then failed=1; fi
}

for surface in $surfaces; do
  mkdir -p "$out/corpus/$surface"
  cp -n "$root/fuzz/corpus/$surface"/* "$out/corpus/$surface/" 2>/dev/null || true
  [ -d "$root/tests/fuzz-regressions/$surface" ] && cp -n "$root/tests/fuzz-regressions/$surface"/* "$out/corpus/$surface/" 2>/dev/null
done

if [[ $phases == *" short "* ]]; then
  for surface in $surfaces; do
    libfuzzer_phase "$surface" short "$runs" "$jobs" -max_len=65536
  done
fi
if [[ $phases == *" long "* ]]; then
  for surface in $surfaces; do
    libfuzzer_phase "$surface" long "$long_runs" "$long_jobs" -max_len=4194304 -len_control=0
  done
fi

if [ -n "$afl_build" ] && [[ $phases == *" afl "* ]]; then
  for surface in $surfaces; do
    dir="$out/afl/$surface"
    rm -rf "$dir"
    mkdir -p "$dir/seeds"
    # AFL++ wants small seeds: the corpus files up to 64 KiB.
    find "$out/corpus/$surface" -type f -size -64k -exec cp {} "$dir/seeds/" \;
    per=$(( (afl_runs + jobs - 1) / jobs ))
    start=$SECONDS
    pids=()
    for i in $(seq 1 "$jobs"); do
      role=-S; [ "$i" -eq 1 ] && role=-M
      AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
        ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0 \
        afl-fuzz -i "$dir/seeds" -o "$dir/out" $role "w$i" -E "$per" -t 5000 -m none \
        -- "$afl_build/fuzz/fuzz_$surface" >"$dir/w$i.log" 2>&1 &
      pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p"; done
    execs=$(cat "$dir"/out/*/fuzzer_stats 2>/dev/null | awk '$1 == "execs_done" {s += $3} END {print s + 0}')
    crashes=$(find "$dir"/out/*/crashes -type f -name 'id:*' 2>/dev/null | wc -l)
    hangs=$(find "$dir"/out/*/hangs -type f -name 'id:*' 2>/dev/null | wc -l)
    edges=$(awk '$1 == "edges_found" {print $3}' "$dir"/out/w1/fuzzer_stats 2>/dev/null)
    total_edges=$(awk '$1 == "total_edges" {print $3}' "$dir"/out/w1/fuzzer_stats 2>/dev/null)
    say "afl $surface: execs=$execs crashes=$crashes hangs=$hangs edges=${edges:-?}/${total_edges:-?} seconds=$((SECONDS - start))"
    if [ "$crashes" -ne 0 ] || [ "$hangs" -ne 0 ] || [ "$execs" -lt "$afl_runs" ]; then failed=1; fi
  done
fi

say "campaign $( [ $failed -eq 0 ] && echo clean || echo FAILED )"
exit $failed
