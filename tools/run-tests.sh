#!/usr/bin/env bash
# Builds everything in a sanitizer build and runs every test; ctest's summary ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh tmux screen  # for the end-to-end runs inside multiplexers
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPELU_SANITIZE=ON -DPELU_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++
cmake --build build-test -j "$(nproc)"
cd build-test
ctest --output-on-failure -j "$(nproc)" --timeout 300
