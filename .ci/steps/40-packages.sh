#!/usr/bin/env bash
# CI leg: the Linux packages. From a Release build configured for /usr it makes the
# Debian package and the .tar.gz with CPack, unpacks the Debian package with dpkg-deb,
# checks its control data and its files, runs lintian on it (any error fails; the
# warnings are printed), and assembles the bundled example with the programs of both
# archives from a folder of their own, and has the t7tool of each answer the language
# server's initialize.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${Z7_PACKAGE_BUILD:-build-package}
jobs=$(nproc)

source .ci/lib.sh
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need file file
install_needed --no-install-recommends

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZ7_WERROR=ON -DZ7_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/*.deb "$build"/*.tar.gz
(cd "$build" && cpack -G "DEB;TGZ" >/dev/null)
deb=$(ls "$build"/z7ari_*.deb)
tgz=$(ls "$build"/z7ari-*.tar.gz)
echo "-- $deb, $tgz"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packages leg: $*" >&2; exit 1; }

echo "-- control data"
dpkg-deb -f "$deb" >"$work/control"
cat "$work/control"
version=$(sed -n 's/^project(z7ari VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
grep -qx "Package: z7ari" "$work/control" || fail "Package is not z7ari"
grep -qx "Version: $version" "$work/control" || fail "Version is not $version"
grep -qx "Architecture: $arch" "$work/control" || fail "Architecture is not $arch"
grep -q "^Depends: .*libc6 (>= " "$work/control" || fail "Depends names no libc6 (dpkg-shlibdeps did not run?)"
grep -q "^Maintainer: .*<.*@.*>" "$work/control" || fail "no Maintainer with an address"

echo "-- files"
dpkg-deb -x "$deb" "$work/deb"
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected_files="usr/bin/t7tool
usr/bin/z7ari
usr/lib/$triplet/jni/libt7sim.so
usr/share/doc/z7ari/README.md
usr/share/doc/z7ari/changelog.gz
usr/share/doc/z7ari/copyright
usr/share/doc/z7ari/linguagem-lint.md
usr/share/doc/z7ari/linguagem.md
usr/share/doc/z7ari/t7tool.md
usr/share/doc/z7ari/z7ari.md
usr/share/man/man1/t7tool.1.gz
usr/share/man/man1/z7ari.1.gz
usr/share/z7ari/examples/maximo.asm
usr/share/z7ari/examples/multiplica.asm
usr/share/z7ari/examples/tabela.asm
usr/share/z7ari/z7.isa"
files=$(cd "$work/deb" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
if [ "$files" != "$expected_files" ]; then
  diff <(echo "$expected_files") <(echo "$files") || true
  fail "the package's files are not the expected ones"
fi
[ "$(stat -c %a "$work/deb/usr/lib/$triplet/jni/libt7sim.so")" = 644 ] || fail "libt7sim.so is not 0644"
cmp "$work/deb/usr/share/doc/z7ari/copyright" LICENSE || fail "the copyright file is not LICENSE"
gzip -dc "$work/deb/usr/share/doc/z7ari/changelog.gz" | cmp - CHANGELOG.md || fail "changelog.gz is not CHANGELOG.md"
cmp <(gzip -9n -c CHANGELOG.md) "$work/deb/usr/share/doc/z7ari/changelog.gz" || fail "changelog.gz is not gzip -9n"

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian" || fail "lintian reports errors"

echo "-- the example with the programs of each archive"
mkdir -p "$work/tgz"
tar -xzf "$tgz" -C "$work/tgz"
tgz_root=$(ls -d "$work"/tgz/z7ari-*)
[ -f "$tgz_root/share/doc/z7ari/copyright" ] || fail "the .tar.gz has no copyright file"
for tree in "$work/deb/usr" "$tgz_root"; do
  run="$work/run-$(basename "$tree")"
  mkdir -p "$run"
  cp "$tree/share/z7ari/examples/tabela.asm" "$run/"
  (cd "$run" && "$tree/bin/z7ari" tabela.asm -l - "$tree/share/z7ari/z7.isa" >stdout) ||
    fail "$tree/bin/z7ari failed on the example"
  for f in tabela.hex tabela.txt; do
    cmp "$run/$f" "$root/examples/expected/tabela/$f" || fail "$tree: $f differs from the expected bytes"
  done
  "$tree/bin/t7tool" --version
  # The language server answers over the protocol, and ends at exit.
  answer=$(printf 'Content-Length: 58\r\n\r\n{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}Content-Length: 33\r\n\r\n{"jsonrpc":"2.0","method":"exit"}' |
    "$tree/bin/t7tool" lsp) || true
  echo "$answer" | grep -q '"serverInfo":{"name":"t7tool lsp"' || fail "$tree/bin/t7tool lsp did not answer initialize"
done
echo "-- packages: ok"
