#!/usr/bin/env bash
# The whole suite under AddressSanitizer + UndefinedBehaviorSanitizer with LeakSanitizer on,
# built with clang 14 (OpenMP from libomp). The tests run every kernel table the processor
# allows, so one run covers the SSE2 and the AVX2 kernels. SANITIZE_BUILD: build directory
# (default build/sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}  # IMGSEEK_JOBS caps the build jobs on a shared machine
build=${SANITIZE_BUILD:-build/sanitize}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMGSEEK_SANITIZE=ON -DIMGSEEK_WERROR=ON -DIMGSEEK_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/robustness/lsan_suppressions.txt
ctest --test-dir "$build" -j "$jobs" --output-on-failure
