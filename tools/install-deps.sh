#!/usr/bin/env bash
# Installs the Debian packages that a task needs, where they are missing.
# Usage: tools/install-deps.sh TASK...   (build, test, bench, fuzz, tidy, package, windows)
# The names hold on Debian 12 and 13 alike; the sanitizer and fuzzer runtime is the one of
# the default clang, libclang-rt-N-dev for clang-N (14 on Debian 12, 19 on Debian 13).
set -euo pipefail
declare -A needs=(
  [build]="g++ cmake make pkg-config libncurses-dev ncurses-base gettext"
  [test]="clang CLANG-RUNTIME libvterm-dev libgtest-dev ncurses-term util-linux valgrind
          mandoc dpkg-dev binutils file lintian tmux screen bash-completion locales
          g++-mingw-w64-x86-64-posix wine64 acl"
  [windows]="cmake g++-mingw-w64-x86-64-posix"
  [bench]="clang dialog whiptail valgrind strace"
  [fuzz]="clang CLANG-RUNTIME"
  [tidy]="clang-tidy"
  [package]="dpkg-dev debhelper gettext libgtest-dev libvterm-dev ncurses-term binutils gzip
             lintian git"
)
if [ $# -eq 0 ]; then
  echo "usage: $0 TASK...   (${!needs[*]})" >&2
  exit 2
fi
# Every task builds the program first.
packages=(${needs[build]})
for task in "$@"; do
  if [ -z "${needs[$task]+set}" ]; then
    echo "$0: no such task: $task (${!needs[*]})" >&2
    exit 2
  fi
  packages+=(${needs[$task]})
done
# The clang-N that the default clang stands for: as installed, else as apt knows it.
clang_major() {
  { dpkg-query -W -f='${Depends}\n' clang 2>/dev/null || true
    apt-cache depends clang 2>/dev/null || true; } |
    grep -o 'clang-[0-9][0-9]*' | head -n 1 | cut -d- -f2
}
if [[ " ${packages[*]} " == *" CLANG-RUNTIME "* ]]; then
  major="$(clang_major)"
  if [ -z "$major" ]; then
    apt-get update -qq
    major="$(clang_major)"
  fi
  [ -n "$major" ] || { echo "$0: apt knows no clang" >&2; exit 1; }
  packages=("${packages[@]/CLANG-RUNTIME/libclang-rt-$major-dev}")
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" </dev/null
fi
