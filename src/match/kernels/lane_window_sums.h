// Window sums of one placement row for templates within the 32-bit lanes (w x h at most
// kMaxLanePixels), by the kernel table's loops.
//
// There a column's sum of squares over h rows is at most 65,025 h and a window's at most
// 65,025 x 33,025 < 2^31, so the columns fit 32 bits and the window sums come as differences of
// running column totals taken modulo 2^32: exact, as the true difference is below 2^31. Each
// placement then costs two subtractions instead of a step of a chain of 64-bit sums, and the
// window sums stay 32-bit until a block is scored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/core/template_stats.h"
#include "match/kernels/column_sums.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

// One thread's column sums of a tile (column_sums.h's, in std::uint32_t) and the running
// totals its window sums come from.
class LaneWindowSums {
 public:
  // Room for tiles of up to `span` source columns. Throws std::bad_alloc.
  void Resize(std::size_t span) {
    sums_.resize(span), squares_.resize(span);
    totals_.resize(span + 1), squareTotals_.resize(span + 1);
  }

  // The column sums of rows 0 .. h - 1 below `top`, and their slide down to rows yi .. yi + h - 1.
  void Start(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span, std::int32_t h) {
    StartColumnSums(top, stride, span, h, sums_.data(), squares_.data());
  }
  void Slide(const MatchKernels& kernels, const std::uint8_t* top, std::ptrdiff_t stride,
             std::int32_t span, std::int32_t h, std::int32_t yi) {
    kernels.slideLanes(top, stride, span, h, yi, sums_.data(), squares_.data());
  }

  // The row's window sums and block flags by the table's kernel (lane_window_rows.h).
  void Row(const MatchKernels& kernels, std::int32_t w, std::int32_t count, std::int32_t n,
           std::int32_t* sums, std::int32_t* squareSums, std::uint8_t* active) {
    kernels.laneRow(sums_.data(), squares_.data(), totals_.data(), squareTotals_.data(), w, count,
                    n, sums, squareSums, active);
  }

 private:
  std::vector<std::uint32_t> sums_, squares_, totals_, squareTotals_;
};

// Scores of count <= kBlockOutputs placements from their 32-bit window sums: the doubles the
// score row reads, converted a block at a time, where a block is scored at all.
inline void ScoreLaneBlock(ScoreRowFn scoreRow, const std::int32_t* sums,
                           const std::int32_t* squareSums, const std::int32_t* dots,
                           std::int32_t count, const TemplateStats& stats, double* scores) {
  double s[kBlockOutputs], q[kBlockOutputs];
  for (std::int32_t i = 0; i < count; ++i) s[i] = sums[i], q[i] = squareSums[i];
  scoreRow(s, q, dots, count, stats, scores);
}

}  // namespace imgseek
