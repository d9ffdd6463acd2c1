#!/usr/bin/env bash
# Builds the Debian package from the release preset: build-release/pelu-id_VERSION_ARCH.deb.
# Two builds of one commit give the same bytes: every time stamp is SOURCE_DATE_EPOCH, by
# default the last commit's time (the changelog's date outside a git checkout).
# Prints the package's path. May be called from any folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/install-deps.sh build package >&2
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
    dpkg-parsechangelog -l packaging/changelog -S Timestamp)"
fi
export SOURCE_DATE_EPOCH

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)"
architecture="$(dpkg --print-architecture)"
deb="build-release/pelu-id_${version}_${architecture}.deb"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
DESTDIR="$stage" cmake --install build-release --prefix /usr --strip >/dev/null

# dpkg-shlibdeps reads the libraries the program needs from a source tree's control file.
mkdir -p "$work/source/debian"
printf 'Source: pelu-id\n\nPackage: pelu-id\nArchitecture: any\n' >"$work/source/debian/control"
depends="$(cd "$work/source" && dpkg-shlibdeps -O "$stage/usr/bin/pelu-id" |
  sed -n 's/^shlibs:Depends=//p')"

# Modes and times as the package states them, whatever the umask and the build's clock.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/pelu-id"
mkdir "$stage/DEBIAN"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
installed_size="$(du -k -s --apparent-size --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCHITECTURE@/$architecture/" \
    -e "s/@INSTALLED_SIZE@/$installed_size/" -e "s/@DEPENDS@/$depends/" \
    packaging/control.in >"$stage/DEBIAN/control"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
