#!/usr/bin/env bash
# Installs the npm packages of the JavaScript tests (tests/js/package-lock.json) into
# DIR/node_modules, a folder of the build, so that no node_modules lives in the tree.
# Usage: bash tests/js/install.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: install.sh DIR}
mkdir -p "$dir"
if [ -f "$dir/node_modules/.package-lock.json" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
(cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
