#!/usr/bin/env bash
# The thread team, the callers that share it and the scans and edge maps that run on it, under
# ThreadSanitizer (clang 14). TSAN_BUILD: build directory (default build/tsan); IMGSEEK_JOBS caps
# the build jobs. Two minutes on two cores, the build included.
#
# The library has no OpenMP region of its own: it asks OpenMP only for the default thread count
# (omp_get_max_threads(), so that OMP_NUM_THREADS applies) and runs its work on its own thread
# team. The tests' reference flows do have OpenMP regions, run by Debian's libomp, which is not
# built with ThreadSanitizer: Archer (libarcher.so, from libomp-14-dev) tells ThreadSanitizer how
# those regions synchronise, and ignore_noninstrumented_modules keeps libomp's own internals out
# of the reports (without it, libomp's locks, set up on one thread and taken on another, are
# reported as a race in the first OpenMP region of a test). Our code is all instrumented.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}
build=${TSAN_BUILD:-build/tsan}

bash scripts/install-deps.sh test

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMGSEEK_SANITIZE_THREAD=ON -DIMGSEEK_WERROR=ON -DIMGSEEK_BUILD_TOOLS=OFF \
  -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target api_tests robustness_tests match_tests edges_tests fast_decode_tests

archer="$(dirname "$(readlink -f "$(command -v clang-14)")")/../lib/libarcher.so"
[ -f "$archer" ] || { echo "test-tsan.sh: $archer not found (libomp-14-dev)" >&2; exit 1; }
export OMP_TOOL_LIBRARIES=$archer
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1"

# Each row: a test program and the cases it runs. Cases that compare against a slow plain
# reference on large images (seconds in a release build) are left to the other builds: here
# they would cost minutes and add no thread to what the rows below run.
run() {
  echo "== $1 --gtest_filter=$2"
  "$build/tests/$1" --gtest_filter="$2" --gtest_brief=1
}
run api/api_tests '*'
run robustness/robustness_tests 'ConcurrentCalls.*'
run match/match_tests 'ScanCorrelation.*:ScanModes.*:ScanModesFft.*:FftScan.*:FftSplitScan.*:MatchTemplate.*:SearchModes.*:SuppressOverlaps.*:SuppressScaled.*-FftScan.EqualsThePlainScanBitForBitInTheSameOrder'
run edges/edges_tests 'GetCannyBmp.*:FastEdgePath.SameBytesForEveryThreadCount:FastEdgePath.SpiralCrossingEveryStripe:EdgeBorderReplicate.SameBytesForEveryThreadCount:EdgeBorderReplicate.ThreadArgumentOverEveryPatternAndThreshold'
run decode/fast_decode_tests 'FastPng.LargeImagesDecodeAsStbImage'
echo "ThreadSanitizer: no race found"
