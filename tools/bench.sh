#!/usr/bin/env bash
# Builds pelu-id and the benchmarks in Release (the bench preset) and prints one table of
# pelu-id against dialog and whiptail. Extra arguments go to the benchmark program
# (--runs=N, --keys=N, --trace).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# The benchmarks drive the programs through the test harness.
bash tools/install-deps.sh test bench >&2
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
strip -o build-bench/pelu-id.stripped build-bench/pelu-id
# The model is checked before it prices anything.
build-bench/bench/pelu_bench_tests --gtest_brief=1 >&2
# The date and the machine, to be kept with the table.
printf 'pelu-id bench, %s, %s, %s CPUs, load average %s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')" \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" "$(nproc)" \
  "$(cut -d ' ' -f 1-3 /proc/loadavg)"
build-bench/bench/pelu_bench --pelu="$PWD/build-bench/pelu-id" \
  --stripped="$PWD/build-bench/pelu-id.stripped" \
  --dialog="$(command -v dialog)" --whiptail="$(command -v whiptail)" \
  --valgrind="$(command -v valgrind)" --strace="$(command -v strace)" "$@"
# pelu-id.exe's first frame under wine, beside pelu-id's, in a wine prefix of its own.
bash tools/install-deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >/dev/null
bash tests/e2e/wine/wine_prefix.sh start "$PWD/build-bench/wine-prefix"
build-bench/bench/pelu_bench_wine
bash tests/e2e/wine/wine_prefix.sh stop "$PWD/build-bench/wine-prefix"
