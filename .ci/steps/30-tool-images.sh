#!/usr/bin/env bash
# CI leg: the image-format tests of t7tool with the tools that load those files, srec_cat
# (srecord) for the binary, MIF and $readmemh files and iverilog for $readmemh. The
# README's test run skips them when the tools are missing; this leg installs them and
# runs those tests again in the same build.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${Z7_TOOL_BUILD:-build-test}

source .ci/lib.sh
need srec_cat srecord
need iverilog iverilog
install_needed --no-install-recommends

if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZ7_WERROR=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target t7tool_tests
# A skip would hide a missing tool here, so a skipped test fails the leg.
output=$(ctest --test-dir "$build" --output-on-failure -R 'tool\.ImageReaders\.' 2>&1) || { echo "$output"; exit 1; }
echo "$output"
if echo "$output" | grep -q "Skipped"; then
  echo "t7tool image tests: a reader was skipped although it was just installed" >&2
  exit 1
fi
