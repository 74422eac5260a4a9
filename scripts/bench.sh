#!/usr/bin/env bash
# Installs what is missing (OpenCV, the peer, included), builds Release and runs the benchmark.
#   bash scripts/bench.sh            every row (several minutes)
#   bash scripts/bench.sh --quick    fewer rows and rounds (about a minute)
# Further arguments go to the benchmark (--rounds N, --only=TEXT, --policy=passive|unset).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build bench

build="${IMGSEEK_BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_BUILD_TESTS=OFF -DIMGSEEK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgseek_bench
exec "$build"/bench/imgseek_bench "$@"
