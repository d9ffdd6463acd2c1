#!/usr/bin/env bash
# Builds the Debian package from the release preset, lists it, runs lintian (any error
# fails) and runs the packaged program, unpacked and, as root, installed: it must pass its
# integrity check. The test command runs it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
fail() {
  echo "check-package: $*" >&2
  exit 1
}
bash tools/install-deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
(cd build-release && cpack -G DEB >/dev/null)

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)"
deb="build-release/pelu-id_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"
dpkg-deb --info "$deb"
contents="$(dpkg-deb --contents "$deb")"
echo "$contents"
for path in ./usr/bin/pelu-id ./usr/share/man/man1/pelu-id.1.gz \
            ./usr/share/doc/pelu-id/copyright ./usr/share/doc/pelu-id/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
depends="$(dpkg-deb --field "$deb" Depends)"
grep -q 'libc6' <<<"$depends" || fail "no dependencies found by dpkg-shlibdeps: '$depends'"
# The program's own code is built to need nothing of the C++ runtime.
! grep -q 'libstdc++' <<<"$depends" || fail "the program needs libstdc++: '$depends'"

echo "lintian:"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

# The program as packaged: stripped, and its check must still pass.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
[ "$("$unpacked/usr/bin/pelu-id" --version)" = "pelu-id $version" ] ||
  fail "the unpacked program does not start"
zcat "$unpacked/usr/share/man/man1/pelu-id.1.gz" >"$unpacked/pelu-id.1" && bash tools/lint-manual.sh "$unpacked/pelu-id.1" ||
  fail "the packaged manual page does not lint clean"

if [ "$(id -u)" -eq 0 ]; then
  installed_before="$(dpkg-query -W -f='${Status}' pelu-id 2>/dev/null || true)"
  dpkg -i "$deb" >/dev/null
  [ "$(/usr/bin/pelu-id --version)" = "pelu-id $version" ] ||
    fail "the installed program does not start"
  man -w pelu-id >/dev/null || fail "man does not find the installed manual page"
  if ! grep -q 'install ok installed' <<<"$installed_before"; then
    dpkg -r pelu-id >/dev/null
  fi
  echo "installed with dpkg -i: /usr/bin/pelu-id --version passes its integrity check"
fi
echo "check-package: $deb is fine"
