#!/usr/bin/env bash
# CI leg: the playground. Installs Debian's emscripten, chromium and Node.js with npm when
# missing, builds the page with web/build.sh (its editor and bundler from web's lock
# file), installs the npm packages of tests/js into the build's js/ folder and runs the
# browser test, which must not skip here and leaves a screenshot of each state in
# build-web/screenshots/. Prints the page's size and the in-page time of each pause for
# the bundled example (web/bench.js); nothing asserts the time.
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
cmake "$build" -DZ7_WEB_SITE="$PWD/build-web/site" -DZ7_WEB_SCREENSHOTS="$PWD/build-web/screenshots" >/dev/null
cmake --build "$build" -j"$(nproc)" --target z7ari t7tool
output=$(ctest --test-dir "$build" --output-on-failure -V -R '^web\.' 2>&1) || { echo "$output"; exit 1; }
echo "$output" | grep -E "^[0-9]+: (ok|not ok|# (pass|fail)|playground)|tests passed|Test #"
if echo "$output" | grep -qE "SKIPPED: |\*\*\*Skipped"; then
  echo "playground test: skipped although chromium, the npm packages and the page were just made" >&2
  exit 1
fi
echo "screenshots: $(find build-web/screenshots -name '*.png' | wc -l) files in build-web/screenshots/"
node web/bench.js build-web/site "$build/js/node_modules"
