#!/usr/bin/env bash
# The Debian package as it ships: dpkg-buildpackage twice, from two copies of the sources
# in two folders at two times, the second under umask 027 and without the build's tests,
# to the same bytes; lintian -I -E --pedantic on the .changes without a tag; the control
# fields and files; and the program, its autopkgtest (debian/tests/smoke), its completion
# and its manual page unpacked into a scratch folder (never installed into this machine).
# The test command runs it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
fail() {
  echo "check-package: $*" >&2
  exit 1
}
bash tools/install-deps.sh test package

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
deb="$(bash tools/build-package.sh "$work/first")"
second="$( (umask 027 && DEB_BUILD_OPTIONS=nocheck bash tools/build-package.sh "$work/second"))"
for package in "$deb" "${deb/pelu-id_/pelu-id-dbgsym_}"; do
  name="$(basename "$package")"
  cmp "$package" "$work/second/$name" ||
    fail "two builds of $name differ: $(sha256sum "$package" "$work/second/$name")"
  echo "two builds of $name, one sha256: $(sha256sum "$package" | cut -d' ' -f1)"
done
[ "$second" = "$work/second/$(basename "$deb")" ] || fail "the second build names $second"

echo "lintian:"
changes="${deb%.deb}.changes"
tags="$(lintian -I -E --pedantic --tag-display-limit 0 "$changes" 2>/dev/null || true)"
echo "$tags"
! grep -q '^[EWIPX]: ' <<<"$tags" || fail "lintian reports a tag on $(basename "$changes")"

dpkg-deb --info "$deb"
contents="$(dpkg-deb --contents "$deb")"
echo "$contents"
completions="$(pkg-config --variable=completionsdir bash-completion)"
for path in ./usr/bin/pelu-id ./usr/share/man/man1/pelu-id.1.gz \
            ./usr/share/doc/pelu-id/copyright ./usr/share/doc/pelu-id/changelog.gz \
            ./usr/share/doc/pelu-id/NEWS.gz ".$completions/pelu-id"; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Maintainer)" = \
  "Seed 1b3fc873 maintainers <maintainers@users.noreply.c-seed-1b3fc873.example>" ] ||
  fail "Maintainer: $(field Maintainer)"
[ "$(field Multi-Arch)" = foreign ] || fail "Multi-Arch: $(field Multi-Arch)"
depends="$(field Depends)"
! grep -q 'libstdc++' <<<"$depends" || fail "the program needs libstdc++: '$depends'"
# README names the packages as dpkg-shlibdeps found them.
names="$(sed -e 's/ *([^)]*)//g' <<<"$depends")"
[ -n "$names" ] || fail "no dependencies found by dpkg-shlibdeps"
grep -q "dependencies: $names (" README.md ||
  fail "README does not name the dependencies as measured: $names"
recommends="$(field Recommends)"
for package in ncurses-term libc-l10n; do
  grep -qw "$package" <<<"$recommends" || fail "Recommends lacks $package: '$recommends'"
done
copyright="$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/pelu-id/copyright)"
for licence in Expat BSD-2-Clause; do
  grep -qx "License: $licence" <<<"$copyright" || fail "the copyright file lacks $licence"
done

# The program as packaged: stripped, and its check must still pass.
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/bin/pelu-id"
version="$(field Version)"
[ "$("$program" --version)" = "pelu-id $version" ] || fail "the unpacked program does not start"
! readelf -S "$program" | grep -q '\.comment' || fail "the program keeps its .comment section"
# The autopkgtest against the unpacked program, first in PATH; its output only on stdout.
mkdir "$unpacked/work"
if ! PATH="$unpacked/usr/bin:$PATH" AUTOPKGTEST_TMP="$unpacked/work" sh debian/tests/smoke \
  >"$work/smoke.out" 2>"$work/smoke.err"; then
  cat "$work/smoke.out" "$work/smoke.err"
  fail "the autopkgtest fails"
fi
cat "$work/smoke.out"
# Without allow-stderr in debian/tests/control a line on standard error fails the test.
[ ! -s "$work/smoke.err" ] || fail "the autopkgtest writes on standard error: $(cat "$work/smoke.err")"

# The completion as bash-completion loads it: the options, and folders after --directory.
completion="$unpacked$completions/pelu-id"
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
           _pelu_id; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
[ "$(complete_words pelu-id --status)" = --status-fd ] || fail "no completion of --status"
options="$(complete_words pelu-id -)"
for option in --from --overwrite --directory --status-fd --print --check --edit -h --help \
              --version; do
  grep -qx -- "$option" <<<"$options" || fail "the completion lacks $option"
done
[ "$(complete_words pelu-id --directory "$unpacked/wo")" = "$unpacked/work" ] ||
  fail "no folder completion after --directory"
# --opt=VALUE, as bash splits it at the "=".
[ "$(complete_words pelu-id --directory = "$unpacked/wo")" = "$unpacked/work" ] ||
  fail "no folder completion after --directory="
[ "$(complete_words pelu-id --from = "$unpacked/work/stat")" = "$unpacked/work/status" ] ||
  fail "no file completion after --from="
[ "$(complete_words pelu-id --from =)" = "$(compgen -f)" ] ||
  fail "no file completion right after --from="

manual="$unpacked/pelu-id.1"
zcat "$unpacked/usr/share/man/man1/pelu-id.1.gz" >"$manual"
bash tools/lint-manual.sh "$manual" || fail "the packaged manual page does not lint clean"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
               "SEE ALSO"; do
  grep -qx ".Sh $section" "$manual" || fail "the manual page has no $section"
done
grep -qx ".Os pelu-id $version" "$manual" || fail "the manual page's .Os is not pelu-id $version"
echo "check-package: $deb is fine"
