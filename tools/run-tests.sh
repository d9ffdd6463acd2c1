#!/usr/bin/env bash
# Builds everything in the sanitizer build (the test preset) and runs every test; ctest's
# summary ends it. May be called from any folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh test
cmake --preset test
cmake --build --preset test -j "$(nproc)"
# The run command's test and the package check use the release build: built here, it is not
# compiled while the timed tests run.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
# pelu-id.exe, which the tests run under wine.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >/dev/null
ctest --preset test -j "$(nproc)"
