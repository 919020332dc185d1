#!/usr/bin/env bash
# Windows leg: cross-builds t7sim.dll for x86-64 and i686 with mingw-w64, checks the
# exports and imports of both, and runs every golden case through each DLL under Wine
# (the 64-bit and the 32-bit Wine), in a prefix of its own that it removes again, with
# the harness's own checks (a __cdecl entry point rejected, a failed start retried).
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
command -v x86_64-w64-mingw32-g++-win32 >/dev/null || missing+=(g++-mingw-w64-x86-64-win32)
command -v i686-w64-mingw32-g++-win32 >/dev/null || missing+=(g++-mingw-w64-i686-win32)
command -v wine >/dev/null || missing+=(wine)
[ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
# The 32-bit Wine is an i386 package; it also brings amd64 packages to matching versions.
[ -x /usr/lib/wine/wine ] || missing+=(wine32:i386)

# The packages take about 4 GB with their downloads (the 32-bit Wine about 1 GB of it),
# the Wine prefix and the two builds; without the packages to install, the prefix and the
# builds need about 1 GB.
need_mb=1024
[ ${#missing[@]} -gt 0 ] && need_mb=4200
places=()
for p in / /usr /var/cache/apt/archives "${TMPDIR:-/tmp}" .; do
  [ -e "$p" ] && places+=("$p")
done
free_mb=$(df -Pm "${places[@]}" | awk 'NR > 1 && (min == "" || $4 < min) { min = $4 } END { print min }')
if [ "$free_mb" -lt "$need_mb" ]; then
  echo "windows leg: not enough free disk: ${free_mb} MB free, about ${need_mb} MB needed" \
       "(${missing[*]:-no packages to install}, a Wine prefix, two builds)" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -q
  apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

jobs=$(nproc)
for target in x86_64:build-win64 i686:build-win32; do
  arch=${target%%:*}
  dir=${target#*:}
  echo "== Windows $arch: $dir"
  cmake -S . -B "$dir" --toolchain cmake/mingw-$arch.cmake -DCMAKE_BUILD_TYPE=Release -DZ7_TESTS=OFF -DZ7_WERROR=ON
  cmake --build "$dir" -j"$jobs" --target t7sim fakejvm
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
  rm -rf "$WINEPREFIX"
}
trap end_wine EXIT
echo "== Wine prefix $WINEPREFIX"
wineboot -i </dev/null && wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
echo "== Wine prefix ready after ${SECONDS} s"

# The Wine tests are there only when configure found the Wine of their architecture; here
# they must not go missing.
for dir in build-win64 build-win32; do
  if ! ctest --test-dir "$dir" -N | grep 'windows\.golden_under_wine' >/dev/null; then
    echo "windows leg: $dir found no Wine for its architecture, so it has no test under Wine" >&2
    exit 1
  fi
done
if ! ctest --test-dir build-win32 -N | grep 'windows\.harness_rejects_cdecl_entry' >/dev/null; then
  echo "windows leg: build-win32 has no test of the __cdecl entry point" >&2
  exit 1
fi
ctest --test-dir build-win32 --output-on-failure
ctest --test-dir build-win64 --output-on-failure
echo "== Windows leg: ${SECONDS} s"
