#!/usr/bin/env bash
# CI leg: the build without GoogleTest and the README's main command. A configure that is
# told GoogleTest is not there must still build the programs and the library, saying in
# one line that the tests are off; then the main command runs exactly as the README has it,
# in a fresh build folder, and its time is printed.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

echo "-- configure and build without GoogleTest"
dir=build-nogtest
rm -rf "$dir"
log=$(cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZ7_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
lines=$(echo "$log" | grep -c 'the tests are off' || true)
if [ "$lines" != 1 ]; then
  echo "$log"
  echo "main command leg: configure without GoogleTest did not say once that the tests are off" >&2
  exit 1
fi
cmake --build "$dir" -j"$jobs"
for program in z7ari t7tool libt7sim.so; do
  [ -f "$dir/$program" ] || { echo "main command leg: $dir/$program was not built" >&2; exit 1; }
done
if [ -e "$dir/tests" ]; then
  echo "main command leg: test folders configured without GoogleTest" >&2
  exit 1
fi

echo "-- the README's main command, as written"
command=$(grep -m1 '^    cmake -S \. -B build ' README.md | sed 's/^    //')
[ -n "$command" ] || { echo "main command leg: no main command found in README.md" >&2; exit 1; }
echo "$command"
rm -rf build
start=$SECONDS
bash -c "set -e; $command"
echo "-- main command: $((SECONDS - start)) s"
for f in tabela.hex tabela.txt; do
  cmp build/run/$f examples/expected/tabela/$f || { echo "main command leg: build/run/$f is not as expected" >&2; exit 1; }
done
