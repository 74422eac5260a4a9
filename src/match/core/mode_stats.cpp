/*
 * Reduces a template to the exact sums its scores need and lists its unmasked pixels as row runs;
 * both skip zero mask bytes, so the runs cover exactly the n pixels counted.
 */
#include "match/core/mode_stats.h"

namespace imgseek {

ModeStats ComputeModeStats(const ModeTemplate& t) {
  const std::int64_t count = static_cast<std::int64_t>(t.width) * t.height;
  std::int64_t n = 0, sums[kMaxChannels] = {}, squares = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    if (t.mask != nullptr && t.mask[i] == 0) continue;
    ++n;
    for (std::int32_t c = 0; c < t.channels; ++c) {
      const std::int64_t p = t.planes[c][i];
      sums[c] += p;
      squares += p * p;
    }
  }
  ModeStats stats;
  stats.n = static_cast<double>(n);
  for (std::int32_t c = 0; c < t.channels; ++c) stats.sums[c] = static_cast<double>(sums[c]);
  stats.sumSquares = static_cast<double>(squares);
  // TT left to right, then divided by N, then subtracted: one channel gives the grey order.
  double tt = stats.sums[0] * stats.sums[0];
  for (std::int32_t c = 1; c < t.channels; ++c) tt = tt + stats.sums[c] * stats.sums[c];
  // Four grey pixels of 10 give 400 - 1600 / 4 = 0, and a zero spread makes the score 0. With n =
  // 0 the division is 0 / 0 and spread is NaN.
  stats.spread = std::sqrt(stats.sumSquares - tt / stats.n);
  return stats;
}

std::vector<MaskRun> MaskRuns(const ModeTemplate& t) {
  std::vector<MaskRun> runs;
  for (std::int32_t r = 0; r < t.height; ++r) {
    if (t.mask == nullptr) {
      runs.push_back({r, 0, t.width});
      continue;
    }
    const std::uint8_t* m = t.mask + static_cast<std::ptrdiff_t>(r) * t.width;
    // Both branches advance x: mask 0 1 1 0 1 gives [1, 3) and [4, 5), and a row of zeros gives no
    // run.
    for (std::int32_t x = 0; x < t.width;) {
      if (m[x] == 0) {
        ++x;
        continue;
      }
      const std::int32_t start = x;
      while (x < t.width && m[x] != 0) ++x;
      runs.push_back({r, start, x});
    }
  }
  return runs;
}

}  // namespace imgseek
