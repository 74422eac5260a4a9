// Exact cross terms and scores for a row of neighbouring placements at once.
//
// The per-window kernels of dot_product.h multiply along a template row, which leaves a
// scalar tail of w mod 16 or 32 columns and one horizontal reduction per row. Here the vector
// runs across neighbouring placements instead: each 32-bit lane belongs to one placement, and
// one 16-bit multiply-add adds two template taps to it. A source row is stored once as pairs
// (pixel c in the low half, pixel c + 1 in the high half) and the template as tap pairs, so
// lane j of the load at pair index x + 2k meets tap pair k of placement x + j.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/core/template_stats.h"

namespace imgseek {

// Placements handled by one kernel call, and the unit of skipping flat stretches.
constexpr std::int32_t kBlockOutputs = 32;

// A 32-bit lane adds one product of two bytes per template pixel: 33,025 x 65,025 =
// 2,147,450,625 < 2^31, so up to this many template pixels the lanes hold the exact sum.
constexpr std::int32_t kMaxLanePixels = 33025;

// pairs[c] = row[c] | row[c + 1] << 16 for c < count, where bytes at or after `available`
// count as 0; reads row[0 .. min(count + 1, available) - 1] only.
using PairRowFn = void (*)(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                           std::int32_t* pairs);

// The plain form of PairRowFn from entry `first` on: the portable kernel, and the tail of the
// vector ones. Static, as the AVX2 unit sees it too (score_window.h says why).
static inline void PairRowFrom(const std::uint8_t* row, std::int32_t available, std::int32_t first,
                               std::int32_t count, std::int32_t* pairs) {
  for (std::int32_t c = first; c < count; ++c) {
    const std::int32_t low = c < available ? row[c] : 0;
    const std::int32_t high = c + 1 < available ? row[c + 1] : 0;
    pairs[c] = low | high << 16;
  }
}

// For each block b < blocks with active[b] != 0, placements x = 32 b .. 32 b + 31 of `rows`
// (1 or 2) neighbouring placement rows i: dots[i * dotStride + x] = the sum over template rows
// r < h and tap pairs k < tapsPerRow of the two products of paired source row i + r (pairs +
// (i + r) * pairStride) at x + 2k with taps[r * tapsPerRow + k]. Two rows at once share every
// load of a source row between two template rows. A block that is not active may have its
// dots computed too (a wide step over neighbouring blocks) or keep what they held. Template
// pixels <= kMaxLanePixels; each paired row must hold 32 * blocks + 2 * tapsPerRow - 1 entries.
using CorrelateBlocksFn = void (*)(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                                   const std::int32_t* taps, std::int32_t tapsPerRow,
                                   std::int32_t h, const std::uint8_t* active, std::int32_t blocks,
                                   std::int32_t rows, std::int32_t* dots, std::ptrdiff_t dotStride);

// The byte dot products' form of both (tables that have it; see match_kernels.h). QuadRowFn:
// quads[c] = row[c] | row[c + 1] << 8 | row[c + 2] << 16 | row[c + 3] << 24 for c < count,
// bytes at or after `available` as 0, reading row[0 .. min(count + 3, available) - 1] only.
// CorrelateBytesFn: CorrelateBlocksFn over quad rows, with taps of four template pixels less 128
// as signed bytes (tapsPerRow = (w + 3) / 4, a row's last tap 0 past the template) and the
// rows' window sums (row i at sums + i * dotStride), which put back the 128 S the taps left out:
// the same dots as the pairs give.
using QuadRowFn = PairRowFn;
using CorrelateBytesFn = void (*)(const std::int32_t* quads, std::ptrdiff_t quadStride,
                                  const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                                  const std::uint8_t* active, std::int32_t blocks,
                                  std::int32_t rows, const std::int32_t* sums, std::int32_t* dots,
                                  std::ptrdiff_t dotStride);

// scores[i] = ScoreWindow(sums[i], squareSums[i], dots[i], stats) for i < count (NaN under the
// variance floor), with the same IEEE operations in the same order.
using ScoreRowFn = void (*)(const double* sums, const double* squareSums, const std::int32_t* dots,
                            std::int32_t count, const TemplateStats& stats, double* scores);

}  // namespace imgseek
