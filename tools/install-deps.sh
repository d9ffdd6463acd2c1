#!/usr/bin/env bash
# Installs the Debian packages that a task needs, where they are missing.
# Usage: tools/install-deps.sh TASK...   (build, test, bench, fuzz, tidy)
set -euo pipefail
declare -A needs=(
  [build]="g++ cmake make pkg-config libncurses-dev ncurses-base zlib1g-dev"
  [test]="clang libclang-rt-14-dev libvterm-dev libgtest-dev ncurses-term util-linux valgrind
          mandoc dpkg-dev file lintian tmux screen"
  [bench]="clang dialog whiptail valgrind strace"
  [fuzz]="clang libclang-rt-14-dev"
  [tidy]="clang-tidy"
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
