#!/usr/bin/env bash
# Windows leg: cross-builds t7sim.dll, z7ari.exe and t7tool.exe for x86-64 and i686 with
# mingw-w64, checks the exports and imports of each, and runs every golden case through
# each DLL and each z7ari.exe under Wine (the 64-bit and the 32-bit Wine), in a prefix of
# its own that it removes again, with the harness's own checks (a __cdecl entry point
# rejected, a failed start retried); then makes the .zip of each architecture and runs
# the z7ari.exe it holds on the bundled example, and its t7tool.exe as the language server.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/lib.sh
need x86_64-w64-mingw32-g++-win32 g++-mingw-w64-x86-64-win32
need i686-w64-mingw32-g++-win32 g++-mingw-w64-i686-win32
need wine wine
need /usr/lib/wine/wine64 wine64
# The 32-bit Wine is an i386 package; it also brings amd64 packages to matching versions.
need /usr/lib/wine/wine wine32:i386

# Measured: the packages take about 2.6 GB with their downloads (the 32-bit Wine 0.9 GB
# of it), the Wine prefix 1.3 GB and the two builds 55 MB.
need_mb=1500
[ ${#ci_missing[@]} -gt 0 ] && need_mb=4200
places=()
for p in / /usr /var/cache/apt/archives "${TMPDIR:-/tmp}" .; do
  [ -e "$p" ] && places+=("$p")
done
free_mb=$(df -Pm "${places[@]}" | awk 'NR > 1 && (min == "" || $4 < min) { min = $4 } END { print min }')
if [ "$free_mb" -lt "$need_mb" ]; then
  echo "windows leg: not enough free disk: ${free_mb} MB free, about ${need_mb} MB needed" \
       "(${ci_missing[*]:-no packages to install}, a Wine prefix, two builds)" >&2
  exit 1
fi
# An architecture just added has no package lists yet: the first try fails, and
# install_needed reads the lists and tries again.
if [ ${#ci_missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
install_needed --no-install-recommends

# A kernel built without its 32-bit emulation cannot start the 32-bit Wine at all (the
# exec fails with "Exec format error", status 126): the i686 programs are still built and
# packed, and their .zip checked, but only the 64-bit ones run under Wine, and the leg says so.
wine32=1
/usr/lib/wine/wine --version >/dev/null 2>&1 || status=$?
if [ "${status:-0}" -eq 126 ]; then
  wine32=0
  echo "windows leg: this kernel cannot run 32-bit programs, so the i686 builds are built and packed but not run under Wine" >&2
  # Debian's wine and wine-stable start the 32-bit loader whenever it is installed, and
  # wineboot goes through wine-stable: here both start the 64-bit one.
  shim=$(mktemp -d "${TMPDIR:-/tmp}/z7wine64.XXXXXX")
  for name in wine wine-stable; do
    printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$shim/$name"
    chmod +x "$shim/$name"
  done
  export PATH="$shim:$PATH" WINELOADER=/usr/lib/wine/wine64
fi

jobs=$(nproc)
for target in x86_64:build-win64 i686:build-win32; do
  arch=${target%%:*}
  dir=${target#*:}
  echo "== Windows $arch: $dir"
  cmake -S . -B "$dir" --toolchain cmake/mingw-$arch.cmake -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_WERROR=ON
  cmake --build "$dir" -j"$jobs"
  rm -f "$dir"/z7ari-*.zip
  (cd "$dir" && cpack -G ZIP >/dev/null)
done
echo "== Windows builds done after ${SECONDS} s"

# A fresh prefix, made before any test runs; then a persistent server, and the prefix's
# services started by a first program, all with standard streams that are not the test
# runner's: ctest waits for every process that holds a test's output to go away.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/z7wine.XXXXXX")
export WINEPREFIX
end_wine() {
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX" ${shim:+"$shim"}
}
trap end_wine EXIT
echo "== Wine prefix $WINEPREFIX"
wineboot -i </dev/null && wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
echo "== Wine prefix ready after ${SECONDS} s"

# The Wine tests are there only when configure found the Wine of their architecture; here
# they must not go missing.
wine_dirs=(build-win64)
[ "$wine32" -eq 1 ] && wine_dirs+=(build-win32)
for dir in "${wine_dirs[@]}"; do
  if ! ctest --test-dir "$dir" -N | grep 'windows\.golden_under_wine' >/dev/null; then
    echo "windows leg: $dir found no Wine for its architecture, so it has no test under Wine" >&2
    exit 1
  fi
done
if [ "$wine32" -eq 1 ]; then
  if ! ctest --test-dir build-win32 -N | grep 'windows\.harness_rejects_cdecl_entry' >/dev/null; then
    echo "windows leg: build-win32 has no test of the __cdecl entry point" >&2
    exit 1
  fi
  ctest --test-dir build-win32 --output-on-failure
fi
ctest --test-dir build-win64 --output-on-failure

# Each .zip as a teacher gets it: unpacked, its z7ari.exe assembles the bundled example
# in a folder of its own, to the bytes of the Linux program, and its t7tool.exe answers
# the language server's initialize.
lsp_frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
version=$(sed -n 's/^project(z7ari VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/z7zip.XXXXXX")
for target in win64:build-win64 win32:build-win32; do
  name=z7ari-$version-${target%%:*}
  dir=${target#*:}
  echo "== $dir/$name.zip"
  (cd "$unpacked" && cmake -E tar xf "$OLDPWD/$dir/$name.zip")
  listing=$(cd "$unpacked/$name" && find . -type f | sed 's#^\./##' | LC_ALL=C sort | tr '\n' ' ')
  expected="CHANGELOG.md LEIAME.txt LICENSE README.md examples/maximo.asm examples/multiplica.asm examples/tabela.asm linguagem-lint.md linguagem.md t7sim.dll t7tool.exe t7tool.md z7.isa z7ari.exe z7ari.md "
  if [ "$listing" != "$expected" ]; then
    echo "windows leg: $name.zip holds: $listing; expected: $expected" >&2
    exit 1
  fi
  [ "$target" = win32:build-win32 ] && [ "$wine32" -eq 0 ] && continue
  run="$unpacked/run-$name"
  mkdir -p "$run"
  cp "$unpacked/$name/examples/tabela.asm" "$run/"
  (cd "$run" && wine "$unpacked/$name/z7ari.exe" tabela.asm -l - "Z:$unpacked/$name/z7.isa" >stdout </dev/null)
  for f in stdout tabela.hex tabela.txt; do
    cmp "$run/$f" "examples/expected/tabela/$f" || { echo "windows leg: $name: $f differs" >&2; exit 1; }
  done
  # Its t7tool.exe serves the language server over its standard streams (in binary mode:
  # the frames' CR LF arrive and leave as they are) and ends at exit with status 0.
  answer=$({ lsp_frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}'
             lsp_frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
             lsp_frame '{"jsonrpc":"2.0","method":"exit"}'; } | wine "$unpacked/$name/t7tool.exe" lsp) ||
    { echo "windows leg: $name: t7tool.exe lsp did not end with status 0" >&2; exit 1; }
  case $answer in
    *'Content-Length: '*'"serverInfo":{"name":"t7tool lsp"'*'"id":2,"result":null'*) ;;
    *) echo "windows leg: $name: t7tool.exe lsp answered: $answer" >&2; exit 1 ;;
  esac
done
rm -rf "$unpacked"
echo "== disk: Wine prefix $(du -sm "$WINEPREFIX" | cut -f1) MB, build-win64 $(du -sm build-win64 | cut -f1) MB," \
     "build-win32 $(du -sm build-win32 | cut -f1) MB"
echo "== Windows leg: ${SECONDS} s"
