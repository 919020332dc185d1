#!/usr/bin/env bash
# CI leg: proves that the benchmarks run, and asserts no timing. The benchmark command
# assembles the 10,000-line program with z7ari and with GNU as once each (one pair after
# the warm-ups, sizes 100,000 and 1,000,000 are left out), the micro-benchmarks run each
# case briefly, the Java benchmark makes a few calls in one JVM, and the simulator's
# benchmark counts its two runs under callgrind, and the grader grades a generated class of
# 1,000 submissions once, and once more with the similar pairs.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${Z7_BENCH_BUILD:-build-bench}
jobs=$(nproc)

source .ci/lib.sh
need python3 python3
need as binutils
need /usr/include/benchmark/benchmark.h libbenchmark-dev
need valgrind valgrind
need /usr/bin/time time
install_needed --no-install-recommends

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_JNI=ON -DZ7_BENCH=ON -DZ7_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target z7ari t7sim z7_micro_bench t7tool

echo "-- benchmark command, 10,000 lines, one pair"
python3 bench/compare.py --build "$build" --pairs 1 10000

echo "-- micro-benchmarks"
"$build/bench/z7_micro_bench" --benchmark_min_time=0.01 --benchmark_filter='/10000$'

echo "-- in-process calls from Java"
bench/java/run.sh -b "$build" 20

echo "-- the simulator's benchmark"
bash bench/sim_bench.sh -j"$jobs"

echo "-- the grader on a class of 1,000 submissions"
class=$(mktemp -d)
python3 bench/gen_class.py "$class"
/usr/bin/time -f "   %e s wall, %U s user" "$build/t7tool" corrige "$class/soma.exercicio" "$class/entregas" -o "$class/relatorio.txt"
/usr/bin/time -f "   %e s wall, %U s user (--semelhantes)" "$build/t7tool" corrige "$class/soma.exercicio" "$class/entregas" \
  -o "$class/relatorio.txt" --semelhantes
grep "com todos os pontos" "$class/relatorio.txt"
rm -rf "$class"
