#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the program's sources, or the files given, with the
# compile_commands.json of the build that compiles each: the test build for what Linux
# builds, the windows build for the Windows backend and file calls. Any finding fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh test tidy windows
cmake --preset test >/dev/null
# The generated header must exist before clang-tidy reads the sources.
cmake --build --preset test --target pelu_core -j "$(nproc)" >/dev/null
cmake --preset windows >/dev/null
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
fi
# Which build compiles a file; the Windows-only ones are in the windows build's alone.
known() { grep -q "\"file\": \"$PWD/$1\"" "$2/compile_commands.json"; }
linux=()
windows=()
for file in "${files[@]}"; do
  file="${file#"$PWD"/}"
  if known "$file" build-test; then
    linux+=("$file")
  elif known "$file" build-windows; then
    windows+=("$file")
  else
    echo "tidy: no build compiles $file" >&2
    exit 2
  fi
done
if [ ${#linux[@]} -gt 0 ]; then
  clang-tidy -p build-test --quiet --warnings-as-errors='*' "${linux[@]}"
fi
if [ ${#windows[@]} -gt 0 ]; then
  # clang reads the mingw-w64 headers where the cross compiler itself finds them, but for
  # gcc's own builtin ones, which clang has its own of.
  mapfile -t includes < <(x86_64-w64-mingw32-g++-posix -E -x c++ - -v </dev/null 2>&1 |
    sed -n '/^#include <...> search starts here/,/^End of search list/s/^ \(\/.*\)/\1/p' |
    grep -Ev '/gcc/.*/include(-fixed)?$')
  clang-tidy -p build-windows --quiet --warnings-as-errors='*' \
    --extra-arg=--target=x86_64-w64-mingw32 "${includes[@]/#/--extra-arg=-isystem}" \
    "${windows[@]}"
fi
