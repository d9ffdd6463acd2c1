#!/usr/bin/env bash
# Builds pelu-id and the benchmarks in Release (build-bench) and prints one table of
# pelu-id against dialog and whiptail. Extra arguments go to the benchmark program
# (--runs=N, --keys=N, --trace).
set -euo pipefail
cd "$(dirname "$0")/.."
# The peers are for the benchmarks only.
bash tools/install-deps.sh dialog whiptail
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPELU_TESTS=ON -DPELU_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pelu-id pelu_bench pelu_bench_rss >/dev/null
strip -o build-bench/pelu-id.stripped build-bench/pelu-id
build-bench/bench/pelu_bench --pelu="$PWD/build-bench/pelu-id" \
  --stripped="$PWD/build-bench/pelu-id.stripped" \
  --dialog="$(command -v dialog)" --whiptail="$(command -v whiptail)" \
  --valgrind="$(command -v valgrind)" "$@"
