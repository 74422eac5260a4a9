#!/usr/bin/env bash
# Instructions that the aarch64 across-placements kernel executes per placement, NEON table
# against the portable one, counted by qemu-user: one instruction a translated block
# (-singlestep) and every execution logged (-d exec,nochain), only inside the kernel's own
# functions (-dfilter over their symbols). Two placement rows of 4 blocks (256 placements) of
# square templates of 8 to 64 pixels a side.
#   scripts/count-instructions-arm64.sh [aarch64 build dir]    default build/arm64-count
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/arm64-count}
blocks=4
placements=$((2 * 32 * blocks))

bash scripts/install-deps.sh build arm64
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake \
  -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_BUILD_TESTS=OFF -DIMGSEEK_BUILD_TOOLS=OFF \
  -DIMGSEEK_BUILD_BENCH=ON -DIMGSEEK_INSTALL=OFF --no-warn-unused-cli >/dev/null
cmake --build "$build" -j "$(nproc)" --target imgseek_correlate_once >/dev/null
program=$build/bench/instructions/imgseek_correlate_once

# The address ranges (start+size) of a table's kernel functions: CorrelateBlocksWith and, where
# the compiler kept it apart, CorrelateSpan, instantiated with the table's traits.
ranges() {
  aarch64-linux-gnu-nm -C -S --defined-only "$program" |
    grep -E "Correlate(BlocksWith|Span)<imgseek::\(anonymous namespace\)::$1>" |
    awk '{ printf "%s0x%s+0x%s", sep, $1, $2; sep = "," }'
}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%-6s %-9s %12s %12s %7s\n' side pixels portable neon ratio
for side in 8 16 32 64; do
  counts=()
  for table in Portable Neon; do
    name=$(echo "$table" | tr '[:upper:]' '[:lower:]')
    qemu-aarch64 -L / -singlestep -d exec,nochain -dfilter "$(ranges "$table")" -D "$log" \
      "$program" "$name" "$side" "$side" "$blocks" >/dev/null
    counts+=("$(grep -c '^Trace' "$log")")
  done
  awk -v s="$side" -v p="${counts[0]}" -v n="${counts[1]}" -v k="$placements" \
    'BEGIN { printf "%-6s %-9d %12.1f %12.1f %7.2f\n", s, s * s, p / k, n / k, p / n }'
done
echo "(instructions per placement; ratio = portable / neon)"
