#!/usr/bin/env bash
# The aarch64 build: cross-builds the library and its unit tests with Debian's aarch64 compiler
# (cmake/toolchain-aarch64-linux.cmake), runs every unit test under qemu-user, and replays the
# fixture cases that the x86-64 build writes with its own answers: the NEON kernels must give the
# x86-64 bytes. Build and run take two to four minutes on two cores (every unit test: no subset).
#   scripts/test-arm64.sh [x86-64 build dir] [aarch64 build dir]
# Defaults: build/release and build/arm64.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}  # IMGSEEK_JOBS caps the build jobs on a shared machine
x86_build=${1:-build/release}
arm_build=${2:-build/arm64}

bash scripts/install-deps.sh test arm64

# The x86-64 side writes the fixtures and its answers.
cmake -S . -B "$x86_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$x86_build" -j "$jobs" --target imgseek_write_windows_fixtures

# The cross build: library and tests; the tools and the benchmark measure the build machine.
cmake -S . -B "$arm_build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake \
  -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_WERROR=ON -DIMGSEEK_BUILD_TESTS=ON -DIMGSEEK_BUILD_TOOLS=OFF \
  -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_FUZZ=OFF --no-warn-unused-cli >/dev/null
cmake --build "$arm_build" -j "$jobs"

echo "== unit tests under qemu-aarch64"
ctest --test-dir "$arm_build" -j "$jobs" --output-on-failure

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fixtures"
"$x86_build/tests/windows/imgseek_write_windows_fixtures" "$work/fixtures" tests/hostile-inputs
echo "== fixture replay under qemu-aarch64 against the x86-64 answers"
# -L /: Debian's arm64 loader and runtime (see the toolchain file).
qemu-aarch64 -L / "$arm_build/tests/replay/imgseek_replay_fixtures" "$work/fixtures"
echo "aarch64 build: all passed"
