#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh test windows

# The cheapest check first: every source formatted as .clang-format says.
bash scripts/check-format.sh

# The release build: unit, export and consumer tests.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure

# Further suites, each a script of its own:
bash scripts/test-windows.sh build/release build/windows build/windows64
bash scripts/test-sanitizers.sh
bash scripts/test-tsan.sh
bash scripts/fuzz-smoke.sh
bash scripts/test-screen.sh build/release build/windows build/windows64
bash scripts/test-arm64.sh build/release build/arm64
bash scripts/test-packages.sh build/release build/windows build/windows64 build/arm64
