#!/usr/bin/env bash
# Builds everything in the sanitizer build (the test preset), which builds the release and
# windows presets too, and runs every test; ctest's summary ends it. May be called from any
# folder.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/install-deps.sh test
cmake --preset test
cmake --build --preset test -j "$(nproc)"
ctest --preset test -j "$(nproc)"
