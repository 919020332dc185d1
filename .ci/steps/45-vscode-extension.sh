#!/usr/bin/env bash
# CI leg: the Visual Studio Code extension, a language client of t7tool lsp, as one .vsix
# per platform (linux-x64, win32-x64), each carrying that platform's t7tool: built by
# editors/vscode/build.sh (its script bundled with vscode-languageclient from the lock file
# of editors/vscode, packed by @vscode/vsce pinned in tests/js) into build-vsix/. The Linux
# t7tool is the Release one of the packages leg (built here when that leg has not run),
# the Windows one the x86-64 cross-build of the Windows leg (built here, t7tool alone, when
# that leg has not run). Then checks what "code --install-extension" reads of each package:
# its manifest names the extension, its publisher, version, license and platform; it holds
# the extension's files as they are in the tree, the bundled script, which starts the
# server with the program of bin/, and a program for that platform, executable; nothing else.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux_build=${Z7_PACKAGE_BUILD:-build-package}
windows_build=${Z7_WIN64_BUILD:-build-win64}

source .ci/lib.sh
need node nodejs
need npm npm
[ -x "$windows_build/t7tool.exe" ] || need x86_64-w64-mingw32-g++-win32 g++-mingw-w64-x86-64-win32
install_needed --no-install-recommends

jobs=$(nproc)
if [ ! -x "$linux_build/t7tool" ]; then
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DZ7_WERROR=ON -DZ7_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target t7tool
fi
if [ ! -x "$windows_build/t7tool.exe" ]; then
  cmake -S . -B "$windows_build" --toolchain cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF \
    -DZ7_WERROR=ON >/dev/null
  cmake --build "$windows_build" -j"$jobs" --target t7tool
fi

out=$PWD/build-vsix
rm -rf "$out"
bash editors/vscode/build.sh "$out" linux-x64 "$linux_build/t7tool"
bash editors/vscode/build.sh "$out" win32-x64 "$windows_build/t7tool.exe"

python3 - "$out" editors/vscode <<'PY'
import json, pathlib, re, stat, sys, zipfile
out, tree = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
package = json.loads((tree / "package.json").read_text())
failures = []
# The extension's own files as the tree has them (README and LICENSE under the names vsce
# gives them), then what the build adds.
same = {"extension/package.json": "package.json", "extension/language-configuration.json": "language-configuration.json",
        "extension/syntaxes/z7.tmLanguage.json": "syntaxes/z7.tmLanguage.json",
        "extension/examples/tasks.json": "examples/tasks.json", "extension/LICENSE.txt": "LICENSE",
        "extension/readme.md": "README.md"}
for target, program, magic in [("linux-x64", "t7tool", b"\x7fELF"), ("win32-x64", "t7tool.exe", b"MZ")]:
    vsix = out / ("%s-%s-%s.vsix" % (package["name"], package["version"], target))
    where = vsix.name + ": "
    if not vsix.is_file():
        failures.append(where + "not built")
        continue
    z = zipfile.ZipFile(vsix)
    names = set(z.namelist())
    manifest = z.read("extension.vsixmanifest").decode()
    identity = re.search(r'<Identity [^>]*Id="([^"]+)"[^>]*Version="([^"]+)"[^>]*Publisher="([^"]+)"'
                         r'[^>]*TargetPlatform="([^"]+)"', manifest)
    want = (package["name"], package["version"], package["publisher"], target)
    if not identity or identity.groups() != want:
        failures.append(where + "manifest identity %s, not %s" % (identity.groups() if identity else None, want))
    if "<License>extension/LICENSE.txt</License>" not in manifest:
        failures.append(where + "manifest names no license")
    for inside, source in same.items():
        if inside not in names:
            failures.append(where + "missing " + inside)
        elif z.read(inside) != (tree / source).read_bytes():
            failures.append(where + inside + " differs from " + source)
    script = z.read("extension/extension.js").decode() if "extension/extension.js" in names else ""
    if "vscode-languageclient" not in script and "LanguageClient" not in script:
        failures.append(where + "extension.js holds no language client")
    if 'require("vscode")' not in script or '"lsp"' not in script:
        failures.append(where + "extension.js does not start the server with the vscode module outside the bundle")
    binary = "extension/bin/" + program
    if binary not in names:
        failures.append(where + "missing " + binary)
    else:
        if not z.read(binary).startswith(magic):
            failures.append(where + binary + " is not a program of " + target)
        mode = z.getinfo(binary).external_attr >> 16
        if target == "linux-x64" and not mode & stat.S_IXUSR:
            failures.append(where + binary + " is not executable (mode %o)" % mode)
    extra = names - {"extension.vsixmanifest", "[Content_Types].xml", "extension/extension.js", binary} - set(same)
    if extra:
        failures.append(where + "files beyond the extension's: " + ", ".join(sorted(extra)))
    print("vscode extension: %s holds %d files" % (vsix, len(names)))
if package.get("main") != "./extension.js" or "z7.t7tool" not in json.dumps(package["contributes"]["configuration"]):
    failures.append("package.json: no main script or no z7.t7tool setting")
if failures:
    sys.exit("vscode extension: " + "; ".join(failures))
PY
