#!/usr/bin/env bash
# Builds the toolkit fuzz target afresh (the fuzz preset) and runs it for a bounded time.
# Usage: tools/fuzz.sh [seconds]   (default 60)
set -euo pipefail
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh fuzz
build=build-fuzz
rm -rf "$build"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"
mkdir -p "$build/corpus" "$build/artifacts"
exec "$build/tests/fuzz/fuzz_toolkit" -max_total_time="$seconds" -max_len=2048 -len_control=0 \
  -dict=tests/fuzz/toolkit.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$build/corpus"
