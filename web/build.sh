#!/usr/bin/env bash
# Builds the playground: the core compiled to WebAssembly with Debian's emscripten, the
# page's script bundled with its editor component (web/src/, the npm packages of
# web/package-lock.json installed into build-web/npm), and the static page, into one
# folder that any static server can serve (default build-web/site).
# Usage: bash web/build.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web/site}")
# Debian's emscripten finds Debian's acorn there when run with the machine's Node.js.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DZ7_TESTS=OFF -DZ7_JNI=OFF -DZ7_WERROR=ON \
  -DZ7_WEB_OUT="$out" >/dev/null
cmake --build build-web --target z7site
bash tests/js/install.sh build-web/npm web >/dev/null
# One script for the page: every module of web/src/ and what it imports, minified.
NODE_PATH="$PWD/build-web/npm/node_modules" build-web/npm/node_modules/.bin/esbuild web/src/main.js --bundle --minify --format=iife --target=es2020 \
  --legal-comments=none --log-level=warning --outfile="$out/playground.js"
echo "playground in $out"
