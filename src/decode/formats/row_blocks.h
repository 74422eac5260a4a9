// Rows of a decoded image shared out to the team in blocks, as ReduceToGray shares them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/parallel_for.h"
#include "base/thread_team.h"

namespace imgseek {

// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kFastDecodePixelsPerThread = 65536;

// body(first, end) for consecutive blocks of rows covering [0, height), a few blocks per
// thread so that a late thread leaves little to the others. The body must not throw.
template <class Body>
void ForRowBlocks(std::int32_t width, std::int32_t height, std::int32_t threads, Body body) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kFastDecodePixelsPerThread, height})));
  const std::int32_t blocks = std::max(1, std::min<std::int32_t>(height, 4 * team));
  auto run = [&](std::int32_t b, std::int32_t) {
    const auto first = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * b / blocks);
    const auto end = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (b + 1) / blocks);
    body(first, end);
  };
  ParallelFor(blocks, team, run);
}

}  // namespace imgseek
