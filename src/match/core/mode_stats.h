// The template of a colour or masked search and the score of one placement from its exact sums.
//
// With C channels (1 or 3) and the N template pixels that take part, a placement has per
// channel the window sum S_c, and over all channels the window's sum of squares Q and the cross
// term D (each over the pixels under the mask only); the template has T_c and Tsq. The score,
// in this one order of double operations on every path:
//   SS = S_0 S_0 + S_1 S_1 + S_2 S_2,  ST = S_0 T_0 + S_1 T_1 + S_2 T_2   (left to right)
//   v = Q - SS / N;  NaN when v <= kVarianceFloor (no variance in any channel)
//   score = (D - ST / N) / (sqrt(v) * sqrt(Tsq - TT / N)), or 0 when that denominator is 0,
// with TT = T_0 T_0 + T_1 T_1 + T_2 T_2. With one channel and every pixel taking part these are
// the operations of ScoreWindow, so the bits equal the grey search's. Sums are exact integers
// below 3 x 65,025 x 2^27 < 2^53, held in doubles.
//
// Static, like everything the kernel units include.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "match/core/score_window.h"

namespace imgseek {

constexpr int kMaxChannels = 3;

// A template for the mode scan: packed planes, zero where masked out, and the 0/1 mask.
struct ModeTemplate {
  std::int32_t width = 0, height = 0;
  std::int32_t channels = 1;  // 1 (grey) or 3 (R, G, B)
  const std::uint8_t* planes[kMaxChannels] = {};
  const std::uint8_t* mask = nullptr;  // 1 where a pixel takes part; null: all do
};

struct ModeStats {
  double n = 0;                    // pixels taking part
  double sums[kMaxChannels] = {};  // T_c
  double sumSquares = 0;           // Tsq over all channels
  double spread = 0;               // sqrt(Tsq - TT / N)
};

// The mask's pixels taking part as runs along template rows: [start, end) of row `row`.
struct MaskRun {
  std::int32_t row, start, end;
};

// Sums over the pixels taking part. N = 0 is possible (an empty mask) and left to the caller.
ModeStats ComputeModeStats(const ModeTemplate& t);

// The runs of the template's mask (one per row when it has none).
std::vector<MaskRun> MaskRuns(const ModeTemplate& t);

// v = Q - SS / N from the channels' window sums.
static inline double ModeSpread2(const double* s, double q, std::int32_t channels,
                                 const ModeStats& t) {
  double ss = s[0] * s[0];
  for (std::int32_t c = 1; c < channels; ++c) ss = ss + s[c] * s[c];
  return q - ss / t.n;
}

// The score of a placement whose v is above the floor.
static inline double ModeScoreFromSpread(const double* s, double v, double d, std::int32_t channels,
                                         const ModeStats& t) {
  double st = s[0] * t.sums[0];
  for (std::int32_t c = 1; c < channels; ++c) st = st + s[c] * t.sums[c];
  const double denominator = std::sqrt(v) * t.spread;
  return denominator == 0.0 ? 0.0 : (d - st / t.n) / denominator;
}

static inline double ModeScore(const double* s, double q, double d, std::int32_t channels,
                               const ModeStats& t) {
  const double v = ModeSpread2(s, q, channels, t);
  if (v <= kVarianceFloor) return kNoScore;
  return ModeScoreFromSpread(s, v, d, channels, t);
}

// scores[i] for i < count: NaN where spreads[i] (v) is at or under the variance floor, else
// ModeScoreFromSpread of the channels' window sums sums[c][i], v and the exact cross term
// cross[i], with the same IEEE operations in the same order (a kernel-table entry).
using ModeScoreRowFn = void (*)(const double* const* sums, std::int32_t channels,
                                const double* spreads, const double* cross, std::int32_t count,
                                const ModeStats& stats, double* scores);

// The definition, a placement at a time: the portable table's entry and the vector ones' tails.
static inline void ModeScoreRowPlain(const double* const* sums, std::int32_t channels,
                                     const double* spreads, const double* cross, std::int32_t first,
                                     std::int32_t count, const ModeStats& stats, double* scores) {
  for (std::int32_t i = first; i < count; ++i) {
    if (spreads[i] <= kVarianceFloor) {
      scores[i] = kNoScore;
      continue;
    }
    double s[kMaxChannels] = {};
    for (std::int32_t c = 0; c < channels; ++c) s[c] = sums[c][i];
    scores[i] = ModeScoreFromSpread(s, spreads[i], cross[i], channels, stats);
  }
}

}  // namespace imgseek
