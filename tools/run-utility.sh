#!/usr/bin/env bash
# Builds pelu-id and starts it in this terminal; arguments go to the utility.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELU_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/pelu-id "$@"
