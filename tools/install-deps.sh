#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where they are missing;
# arguments name more packages.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev cmake make pkg-config libncurses-dev ncurses-base
          ncurses-term libvterm-dev libgtest-dev zlib1g-dev binutils util-linux valgrind "$@")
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
