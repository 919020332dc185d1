#!/usr/bin/env bash
# CI leg: the editor grammars in the engines editors use, and Neovim's client against the
# language server. Installs Debian's vim (vim-tiny has no syntax support), Neovim and
# Node.js with npm when missing, the npm packages of tests/js into the build's js/ folder,
# then runs t7tool's grammar tests, the engine test (TextMate engine and vim) and the
# Neovim test, which must not skip here.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${Z7_EDITORS_BUILD:-build-test}

source .ci/lib.sh
# A vim without syntax support (vim-tiny) counts as missing.
need "$(vim --version 2>/dev/null | grep -q '+syntax' && command -v vim)" vim
need nvim neovim
need node nodejs
need npm npm
install_needed --no-install-recommends

if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZ7_WERROR=ON >/dev/null
fi
bash tests/js/install.sh "$build/js"
# Configure again so that CMake finds node, installed above.
cmake "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target t7tool t7tool_tests
output=$(ctest --test-dir "$build" --output-on-failure -R '^(editors\.|tool\.Grammar)' 2>&1) || { echo "$output"; exit 1; }
echo "$output"
if echo "$output" | grep -qE "SKIPPED: |\*\*\*Skipped"; then
  echo "editor grammar tests: a test was skipped although vim and the npm packages were just installed" >&2
  exit 1
fi
