#!/usr/bin/env bash
# Builds the fuzz targets afresh (the fuzz preset) and runs them: the toolkit for a
# bounded time, the key decoder for a number of runs.
# Usage: tools/fuzz.sh [seconds] [decoder runs]   (defaults 60 and 1000000)
set -euo pipefail
seconds="${1:-60}"
runs="${2:-1000000}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || ! [[ "$runs" =~ ^[0-9]+$ ]] ||
  [ "$runs" -lt 1 ]; then
  echo "usage: $0 [seconds] [decoder runs]" >&2
  exit 2
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh fuzz
build=build-fuzz
rm -rf "$build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p "$build/corpus" "$build/decoder-corpus" "$build/artifacts"
"$build/tests/fuzz/fuzz_toolkit" -max_total_time="$seconds" -max_len=2048 -len_control=0 \
  -dict=tests/fuzz/toolkit.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus"
exec "$build/tests/fuzz/fuzz_key_decoder" -runs="$runs" -max_len=1024 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/decoder-corpus"
