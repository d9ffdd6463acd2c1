#!/usr/bin/env bash
# Builds pelu-id and the benchmarks in Release with clang, as the tests build them
# (build-bench), and prints one table of pelu-id against dialog and whiptail. Extra
# arguments go to the benchmark program (--runs=N, --keys=N, --trace).
set -euo pipefail
cd "$(dirname "$0")/.."
# The peers and strace are for the benchmarks only.
bash tools/install-deps.sh dialog whiptail strace
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DPELU_TESTS=ON -DPELU_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pelu-id pelu_bench pelu_bench_tests >/dev/null
strip -o build-bench/pelu-id.stripped build-bench/pelu-id
# The model is checked before it prices anything.
build-bench/bench/pelu_bench_tests --gtest_brief=1 >&2
build-bench/bench/pelu_bench --pelu="$PWD/build-bench/pelu-id" \
  --stripped="$PWD/build-bench/pelu-id.stripped" \
  --dialog="$(command -v dialog)" --whiptail="$(command -v whiptail)" \
  --valgrind="$(command -v valgrind)" --strace="$(command -v strace)" "$@"
