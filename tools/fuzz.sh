#!/usr/bin/env bash
# Builds the toolkit fuzz target in a fresh directory and runs it for a bounded time.
# Usage: tools/fuzz.sh [seconds]   (default 60; PELU_FUZZ_BUILD_DIR names the build directory)
set -euo pipefail
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
build="${PELU_FUZZ_BUILD_DIR:-build-fuzz}"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELU_FUZZ=ON -DPELU_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_toolkit
mkdir -p "$build/corpus" "$build/artifacts"
exec "$build/tests/fuzz/fuzz_toolkit" -max_total_time="$seconds" -max_len=2048 -len_control=0 \
  -dict=tests/fuzz/toolkit.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus"
