#!/usr/bin/env bash
# The Debian package as it ships: built twice from one commit to the same bytes, its
# control fields and files, lintian -I -E --pedantic without an error, warning or info
# tag, and the program, its completion and its manual page unpacked into a scratch folder
# (never installed into this machine). The test command runs it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
fail() {
  echo "check-package: $*" >&2
  exit 1
}
bash tools/install-deps.sh test package

deb="$(bash tools/build-package.sh)"
first="$(sha256sum "$deb" | cut -d' ' -f1)"
# Everything compiled again, at another time: the same bytes.
cmake --build --preset release --target clean >/dev/null
rm -f "$deb"
[ "$(bash tools/build-package.sh)" = "$deb" ] || fail "the second build names another file"
second="$(sha256sum "$deb" | cut -d' ' -f1)"
[ "$first" = "$second" ] || fail "two builds of one commit differ: $first $second"
echo "two builds, one sha256: $first"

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
grep -q "License: Expat" <(dpkg-deb --fsys-tarfile "$deb" |
  tar -xOf - ./usr/share/doc/pelu-id/copyright) || fail "the copyright file names no licence"

echo "lintian:"
tags="$(lintian -I -E --pedantic --tag-display-limit 0 "$deb" || true)"
echo "$tags"
! grep -q '^[EWI]: ' <<<"$tags" || fail "lintian reports an error, warning or info tag"

# The program as packaged: stripped, and its check must still pass.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/bin/pelu-id"
version="$(field Version)"
[ "$("$program" --version)" = "pelu-id $version" ] || fail "the unpacked program does not start"
! readelf -S "$program" | grep -q '\.comment' || fail "the program keeps its .comment section"
mkdir "$unpacked/work"
printf '%s\n' 'MUSTER GMBH' 'München' '' 'LIZENZ 4711' |
  "$program" --from - --directory "$unpacked/work" --status-fd 3 3>"$unpacked/status" ||
  fail "the unpacked program does not write from --from"
[ "$(cat "$unpacked/status")" = written ] || fail "status: $(cat "$unpacked/status")"
[ "$("$program" --print --directory "$unpacked/work")" = "$(printf '%s\n' \
  'MUSTER GMBH' 'MÜNCHEN' '' 'LIZENZ 4711')" ] || fail "--print does not give the lines back"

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
[ "$(complete_words pelu-id --from = "$unpacked/stat")" = "$unpacked/status" ] ||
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
