#!/usr/bin/env bash
# CI leg: the Visual Studio Code extension as a .vsix, made by npm's @vscode/vsce (pinned in
# tests/js) from a copy of editors/vscode, into build-vsix/. Installs Node.js with npm when
# missing and the npm packages of tests/js into the build's js/ folder; then checks what
# "code --install-extension" reads of the package: its manifest names the extension, its
# publisher, version and license, and it holds the extension's files as they are in the
# tree.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${Z7_VSIX_BUILD:-build-test}

source .ci/lib.sh
need node nodejs
need npm npm
install_needed --no-install-recommends

bash tests/js/install.sh "$build/js"
vsce=$(cd "$build/js" && pwd)/node_modules/.bin/vsce
version=$(node -p 'require("./editors/vscode/package.json").version')
out=$PWD/build-vsix
vsix=$out/z7-assembly-$version.vsix
rm -rf "$out"
mkdir -p "$out"
cp -r editors/vscode "$out/z7-assembly"
(cd "$out/z7-assembly" && "$vsce" package --no-dependencies --allow-missing-repository -o "$vsix")

python3 - "$vsix" editors/vscode <<'PY'
import json, pathlib, re, sys, zipfile
vsix, tree = sys.argv[1], pathlib.Path(sys.argv[2])
z = zipfile.ZipFile(vsix)
names = set(z.namelist())
manifest = z.read("extension.vsixmanifest").decode()
package = json.loads((tree / "package.json").read_text())
failures = []
identity = re.search(r'<Identity [^>]*Id="([^"]+)"[^>]*Version="([^"]+)"[^>]*Publisher="([^"]+)"', manifest)
if not identity or identity.groups() != (package["name"], package["version"], package["publisher"]):
    failures.append("manifest identity: %s" % (identity.groups() if identity else None))
if '<License>extension/LICENSE.txt</License>' not in manifest:
    failures.append("manifest names no license")
# The files of the extension as the tree has them (README and LICENSE under the names
# vsce gives them).
for inside, source in [("extension/package.json", "package.json"),
                       ("extension/language-configuration.json", "language-configuration.json"),
                       ("extension/syntaxes/z7.tmLanguage.json", "syntaxes/z7.tmLanguage.json"),
                       ("extension/examples/tasks.json", "examples/tasks.json"),
                       ("extension/LICENSE.txt", "LICENSE"),
                       ("extension/readme.md", "README.md")]:
    if inside not in names:
        failures.append("missing " + inside)
    elif z.read(inside) != (tree / source).read_bytes():
        failures.append(inside + " differs from " + source)
extra = names - {"extension.vsixmanifest", "[Content_Types].xml", "extension/package.json",
                 "extension/language-configuration.json", "extension/syntaxes/z7.tmLanguage.json",
                 "extension/examples/tasks.json", "extension/LICENSE.txt", "extension/readme.md"}
if extra:
    failures.append("files beyond the extension's: " + ", ".join(sorted(extra)))
if failures:
    sys.exit("vscode extension: " + "; ".join(failures))
print("vscode extension: %s holds %d files" % (vsix, len(names)))
PY
