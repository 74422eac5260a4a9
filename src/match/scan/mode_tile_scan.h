// One tile of the colour or masked scan: a band of placement rows by a run of placement
// columns, scored with ModeScore, those reaching the threshold collected.
//
// Window sums under the mask are sums of row prefix sums over the mask's runs (two reads a run,
// across placements); without a mask, sliding column sums as in the grey scan. Cross terms are
// one integer correlation per channel with the masked template (zeros where masked out): the
// grey scan's kernels across neighbouring placements where the template's pixels fit their
// 32-bit lanes, else the per-window kernels, or exact integers the caller computed another way
// (the transforms). Everything before the score is an exact integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"

namespace imgseek {

// Placement rows and columns of one tile at most, as in the grey scan (a tile's paired rows of
// three channels, 3 x (8 + h - 1) x (512 + w) x 4 bytes, are 0.5 MB for a 64 x 64 template).
constexpr std::int32_t kModeBandRows = 8;
constexpr std::int32_t kModeTileOutputs = 512;

struct ModePlan {
  std::int32_t W, H, w, h, C;
  std::int32_t rows, columns;  // placements per column and per row
  bool lanes;                  // cross terms from the kernels across placements
  bool masked;
  std::int32_t tapsPerRow, pairCount;
  std::ptrdiff_t pairStride;
  std::int32_t tile, blocksMax, spanMax;  // the widest tile: placements, blocks, source columns
  std::vector<std::int32_t> taps;         // C x h rows of tapsPerRow pairs
  std::vector<MaskRun> runs;
};

// `kernelCross`: the tiles' cross terms come from the kernels (else the caller passes them).
// Throws std::bad_alloc when storage runs out.
ModePlan MakeModePlan(const ModeScanInput& in, bool kernelCross);

// One thread's storage. Placement rows are scored two at a time ("slots").
struct ModeWorkspace {
  std::ptrdiff_t rowStride;  // entries per slot row
  std::ptrdiff_t prefixStride;
  std::int32_t bandSourceRows;
  std::vector<std::int32_t> pairs;     // [c][band source row][pairStride]
  std::vector<std::int64_t> colSum;    // [c][span]: without a mask
  std::vector<std::int64_t> colSq;     // [span], over all channels
  std::vector<std::int64_t> prefix;    // [c][band source row][span + 1]: with a mask
  std::vector<std::int64_t> prefixSq;  // [band source row][span + 1], over all channels
  std::vector<std::int64_t> acc;       // [C + 1][tile]: window sums of a row under the mask
  std::vector<double> sums;            // [slot][c][rowStride]
  std::vector<double> squares, spreads, scores;  // [slot][rowStride]
  std::vector<double> cross;                     // [slot][rowStride]: the cross terms being scored
  std::vector<std::int32_t> dots;                // [c][slot][rowStride]
  std::vector<std::uint8_t> active;              // [slot][block]
  std::vector<std::uint8_t> either;              // [block]

  explicit ModeWorkspace(const ModePlan& p);
};

// Exact terms of a tile computed by the caller: those of placement (x0 + x, y0 + y) at
// [y * stride + x] of each array.
struct ModeCross {
  const std::int64_t* values = nullptr;  // cross terms
  std::ptrdiff_t stride = 0;
  // With a mask, the window sums under it, per channel and of the squares over all channels;
  // null: the scan's own.
  const std::int64_t* sums[kMaxChannels] = {};
  const std::int64_t* squares = nullptr;
};

// Scores placement rows y0 .. y0 + bandRows - 1 by columns x0 .. x0 + columns - 1 (columns <=
// kModeTileOutputs) and appends those reaching the threshold to `found` in increasing y then x;
// offers each to `best` when set. Cross terms from the kernels when the plan says so, else from
// `cross`. bandRows <= kModeBandRows, but for any number of rows when `cross` gives the cross
// terms and, with a mask, the window sums.
void ScanModeTile(const ModeScanInput& in, const ModePlan& plan, ModeWorkspace& ws, std::int32_t y0,
                  std::int32_t bandRows, std::int32_t x0, std::int32_t columns, ModeCross cross,
                  std::vector<MatchCandidate>& found, BestPlacement* best);

// ScanModes' result by the direct scan: the team's bands of tiles above. Each thread's finds in
// increasing y then x. False when working storage ran out.
bool ScanModesDirect(const ModeScanInput& in, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
