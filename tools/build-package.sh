#!/usr/bin/env bash
# Builds the Debian package the one way there is, dpkg-buildpackage with debian/, in a copy
# of the sources as git sees them (tracked and new files, no build folders), so that the
# checkout stays clean. The package files (.deb, -dbgsym, .changes, .dsc, the tarball)
# land in OUTDIR, build-package/ by default; prints the .deb's full path.
# DEB_BUILD_OPTIONS (nocheck, parallel=N) and the umask pass through. Any folder.
# Usage: tools/build-package.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-$root/build-package}")"
bash "$root/tools/install-deps.sh" package >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source="$work/pelu-id"
mkdir "$source"
(cd "$root" && git ls-files -z --cached --others --exclude-standard) |
  while IFS= read -r -d '' file; do
    if [ -e "$root/$file" ] || [ -L "$root/$file" ]; then
      printf '%s\0' "$file"
    fi
  done | (cd "$root" && xargs -0 cp -P --parents -t "$source")
(cd "$source" && dpkg-buildpackage -us -uc >&2)

mkdir -p "$out"
version="$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)"
architecture="$(dpkg --print-architecture)"
find "$work" -maxdepth 1 -type f -name "pelu-id*_${version}*" -exec mv -f -t "$out" {} +
echo "$out/pelu-id_${version}_${architecture}.deb"
