#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the program's sources, or the files given, with the
# test build's compile_commands.json; any finding fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh test tidy
cmake --preset test >/dev/null
# The generated header must exist before clang-tidy reads the sources.
cmake --build --preset test --target pelu_core -j "$(nproc)" >/dev/null
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
fi
clang-tidy -p build-test --quiet --warnings-as-errors='*' "${files[@]}"
