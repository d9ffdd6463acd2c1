#!/usr/bin/env bash
# Builds pelu-id (the release preset) and starts it in this terminal, in the caller's
# folder, so that pelu.ID lands where the script was called from. Arguments go to the
# utility.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh" build
(
  cd "$root"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc)" >/dev/null
)
exec "$root/build-release/pelu-id" "$@"
