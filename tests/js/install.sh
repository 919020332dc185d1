#!/usr/bin/env bash
# Installs the npm packages of a lock file (by default tests/js's, those of the JavaScript
# tests; web/ holds the playground's) into DIR/node_modules, a folder of the build, so that
# no node_modules lives in the tree. Usage: bash tests/js/install.sh DIR [PACKAGE_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:?usage: install.sh DIR [PACKAGE_DIR]}
from=$(cd "${2:-$here}" && pwd)
mkdir -p "$dir"
if [ -f "$dir/node_modules/.package-lock.json" ] && cmp -s "$from/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
cp "$from/package.json" "$from/package-lock.json" "$dir/"
(cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund)
