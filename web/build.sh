#!/usr/bin/env bash
# Builds the playground: the core compiled to WebAssembly with Debian's emscripten, and
# the static page, into one folder that any static server can serve (default
# build-web/site). Usage: bash web/build.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web/site}")
# Debian's emscripten finds Debian's acorn there when run with the machine's Node.js.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZ7_TESTS=OFF -DZ7_JNI=OFF -DZ7_WERROR=ON \
  -DZ7_WEB_OUT="$out" >/dev/null
cmake --build build-web --target z7web
echo "playground in $out"
