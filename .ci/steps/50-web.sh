#!/usr/bin/env bash
# CI leg: the playground. Installs Debian's emscripten, chromium and Node.js with npm when
# missing, builds the page with web/build.sh, installs the npm packages of tests/js into
# the build's js/ folder and runs the browser test, which must not skip here. Prints the
# in-page time of the bundled example (web/bench.js); nothing asserts it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${Z7_WEB_BUILD:-build-test}

source .ci/lib.sh
need emcc emscripten
need chromium chromium
need node nodejs
need npm npm
install_needed --no-install-recommends

bash web/build.sh "$PWD/build-web/site"
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZ7_WERROR=ON >/dev/null
fi
bash tests/js/install.sh "$build/js"
cmake "$build" -DZ7_WEB_SITE="$PWD/build-web/site" >/dev/null
cmake --build "$build" -j"$(nproc)" --target z7ari t7tool
output=$(ctest --test-dir "$build" --output-on-failure -V -R '^web\.' 2>&1) || { echo "$output"; exit 1; }
echo "$output" | grep -E "^[0-9]+: (ok|not ok|# (pass|fail)|playground)|tests passed|Test #"
if echo "$output" | grep -qE "SKIPPED: |\*\*\*Skipped"; then
  echo "playground test: skipped although chromium, the npm packages and the page were just made" >&2
  exit 1
fi
node web/bench.js build-web/site "$build/js/node_modules"
