#!/usr/bin/env bash
# Builds the Visual Studio Code extension's package for one platform: a copy of
# editors/vscode whose script, extension.js, is src/extension.js bundled with
# vscode-languageclient (the npm packages of editors/vscode/package-lock.json, installed
# into a folder of the build, as web/build.sh bundles the page's editor), and that carries
# the platform's t7tool in bin/; packed by @vscode/vsce (pinned in tests/js) as
# OUT/z7-assembly-VERSION-TARGET.vsix. No node_modules is kept in the tree.
# Usage: bash editors/vscode/build.sh OUT TARGET T7TOOL    (TARGET: linux-x64 or win32-x64)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:?usage: build.sh OUT TARGET T7TOOL}")
target=${2:?usage: build.sh OUT TARGET T7TOOL}
t7tool=$(realpath "${3:?usage: build.sh OUT TARGET T7TOOL}")
case $target in
  linux-x64) program=t7tool ;;
  win32-x64) program=t7tool.exe ;;
  *) echo "build.sh: unknown target $target (linux-x64 or win32-x64)" >&2; exit 2 ;;
esac

bash tests/js/install.sh "$out/npm/extension" editors/vscode >/dev/null
bash tests/js/install.sh "$out/npm/tools" >/dev/null
version=$(node -p 'require("./editors/vscode/package.json").version')
stage=$out/$target/z7-assembly
rm -rf "$out/$target"
mkdir -p "$stage/bin"
cp -r editors/vscode/. "$stage/"
NODE_PATH="$out/npm/extension/node_modules" "$out/npm/extension/node_modules/.bin/esbuild" "$stage/src/extension.js" \
  --bundle --platform=node --format=cjs --target=node18 --external:vscode --minify --legal-comments=none \
  --log-level=warning --outfile="$stage/extension.js"
cp "$t7tool" "$stage/bin/$program"
chmod 755 "$stage/bin/$program"
vsix=$out/z7-assembly-$version-$target.vsix
(cd "$stage" && "$out/npm/tools/node_modules/.bin/vsce" package --no-dependencies --allow-missing-repository \
  --target "$target" -o "$vsix" >/dev/null)
echo "$vsix"
