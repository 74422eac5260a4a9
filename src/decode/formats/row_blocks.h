// Rows of a decoded image shared out to the team in blocks, as ReduceToGray shares them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/parallel_for.h"
#include "base/thread_team.h"

namespace imgseek {

// A thread costs a wake-up of some microseconds: at least 64K pixels each for rows that
// convert pixels. Rows that are copied as they are (8-bit PGM) run at memory speed, about
// 0.05 ms for a 1080p image on one thread, which a team's wake-up would only slow down.
constexpr std::int64_t kConvertedPixelsPerThread = 65536;
constexpr std::int64_t kCopiedPixelsPerThread = std::int64_t{1} << 24;

// body(first, end) for consecutive blocks of rows covering [0, height), a few blocks per
// thread so that a late thread leaves little to the others. The body must not throw.
template <class Body>
void ForRowBlocks(std::int32_t width, std::int32_t height, std::int32_t threads, Body body,
                  std::int64_t pixelsPerThread = kConvertedPixelsPerThread) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / pixelsPerThread, height})));
  const std::int32_t blocks = std::max(1, std::min<std::int32_t>(height, 4 * team));
  auto run = [&](std::int32_t b, std::int32_t) {
    const auto first = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * b / blocks);
    const auto end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (b + 1) / blocks);
    body(first, end);
  };
  ParallelFor(blocks, team, run);
}

}  // namespace imgseek
