#include "match/scan/direct_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/thread_team.h"
#include "match/core/band_scan.h"
#include "match/core/score_window.h"
#include "match/kernels/column_sums.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/lane_window_sums.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/score_filter.h"
#include "match/scan/cell_boxes.h"
#include "match/scan/direct_geometry.h"

namespace imgseek {
namespace {

struct ScanPlan : DirectGeometry {
  std::vector<std::int32_t> taps;  // h rows of tapsPerRow taps; a row's last ends in 0 past w
  std::int32_t pruneRows = 0;      // k > 0: the cross term over k rows first, then a bound
  PartialBound bound;
  std::int32_t levels = 0;  // > 0: the bounds over cells, coarse to fine, before the cross term
  CellBound cells[kMaxCellLevels];
  PruneCounts* counts = nullptr;
};

ScanPlan MakePlan(const ScanInput& in, int team, PruneShape prune) {
  ScanPlan plan;
  static_cast<DirectGeometry&>(plan) = MakeDirectGeometry(in, team);
  // Pruning drops placements below the threshold unscored, so not where the best is asked for.
  if (plan.lanes && in.best == nullptr && prune.levels > 0 && in.threshold > 0 &&
      std::isfinite(in.threshold)) {
    std::int32_t levels = 0;
    for (std::int32_t l = 0; l < std::min(prune.levels, kMaxCellLevels); ++l) {
      plan.cells[levels] = CellBound(in.templatePixels, plan.w, plan.h, in.stats, in.threshold,
                                     prune.cellW[l], prune.cellH[l]);
      if (plan.cells[levels].on) ++levels;
    }
    plan.levels = levels;
    if (levels > 0) plan.bandRows = CellBandRows(plan.rows, team);
  } else if (plan.lanes && in.best == nullptr && prune.rows > 0 && prune.rows < plan.h &&
             in.threshold > 0 && std::isfinite(in.threshold)) {
    plan.bound = PartialBound(in.templatePixels, plan.w, plan.h, in.stats, in.threshold, prune.rows,
                              plan.bytes ? 128 : 0, prune.strips);
    if (plan.bound.on) plan.pruneRows = prune.rows;
  }
  if (plan.lanes) plan.taps = PackTemplateTaps(in.templatePixels, plan);
  return plan;
}

// One thread's storage for the whole call. Placement rows are scored two at a time; the
// per-placement arrays hold two rows of `rowStride` entries.
struct Workspace {
  std::vector<std::int32_t> pairs;                      // bandRows + h - 1 paired rows
  std::vector<std::int64_t> columnSums, columnSquares;  // over h rows, per tile column
  LaneWindowSums lane;                                  // the same within the lanes
  std::vector<double> sums, squareSums, scores;         // per placement of two tile rows
  std::vector<std::int32_t> laneSums, laneSquares;      // the window sums within the lanes
  std::vector<std::int32_t> dots;
  // Pruning: the window sums and cross terms of the first k rows, the cross terms of the others,
  // and zeros where the byte dot products read window sums for a partial one; then the window
  // sums down to each strip's end but the last (their squares unread).
  LaneWindowSums partLane;
  std::vector<std::int32_t> partSums, partSquares, partDots, restDots, zeros;
  std::vector<LaneWindowSums> endLanes;
  std::vector<std::vector<std::int32_t>> endSums;
  std::vector<std::int32_t> endSquares;
  CellBoxRing rings[kMaxCellLevels];       // the boxes of each level of cells
  std::int64_t seen = 0, left = 0;         // blocks the bounds over cells saw and left
  std::vector<std::uint8_t> active;        // per block of each row: some placement is not flat
  std::vector<std::uint8_t> eitherActive;  // per block: active in one of the two rows
  std::ptrdiff_t rowStride;

  explicit Workspace(const ScanPlan& plan) {
    const std::int32_t tile = std::min(kTileOutputs, plan.columns);
    const std::int32_t blocks = (tile + kBlockOutputs - 1) / kBlockOutputs;
    rowStride = static_cast<std::ptrdiff_t>(blocks) * kBlockOutputs;
    if (plan.lanes)
      pairs.resize(static_cast<std::size_t>(plan.bandRows + plan.h - 1) * plan.pairStride);
    const std::size_t span = static_cast<std::size_t>(tile) + plan.w - 1;
    if (plan.lanes) {
      lane.Resize(span);
    } else {
      columnSums.resize(span);
      columnSquares.resize(span);
    }
    const std::size_t placements = static_cast<std::size_t>(2 * rowStride);
    if (plan.lanes) {
      laneSums.resize(placements);
      laneSquares.resize(placements);
    } else {
      sums.resize(placements);
      squareSums.resize(placements);
    }
    scores.resize(placements);
    dots.resize(placements);
    if (plan.pruneRows > 0) {
      partLane.Resize(span);
      partSums.resize(placements);
      partSquares.resize(placements);
      partDots.resize(placements);
      restDots.resize(placements);
      zeros.assign(placements, 0);
      const std::size_t ends = static_cast<std::size_t>(plan.bound.strips - 1);
      endLanes.resize(ends);
      for (LaneWindowSums& lane : endLanes) lane.Resize(span);
      endSums.assign(ends, std::vector<std::int32_t>(placements));
      endSquares.resize(placements);
    }
    for (std::int32_t l = 0; l < plan.levels; ++l)
      rings[l].Resize(plan.cells[l], rowStride, plan.w);
    active.resize(static_cast<std::size_t>(2 * blocks));
    eitherActive.resize(static_cast<std::size_t>(blocks));
  }
};

// The cross terms of placement rows yi (and yi + 1 when rows is 2) of the tile for the blocks
// of ws.eitherActive, pruned: the first k template rows for every such block, the bound, and
// the other rows only for blocks where a placement of either row may reach the threshold.
// Clears the rows' flags (ws.active) of blocks the bound drops; false when none is left.
bool PrunedDots(const ScanPlan& plan, const MatchKernels& kernels, std::int32_t yi,
                std::int32_t rows, std::int32_t blocks, std::int32_t tileColumns, Workspace& ws) {
  const std::int32_t k = plan.pruneRows, h = plan.h;
  const std::int32_t* pairs = ws.pairs.data() + yi * plan.pairStride;
  const std::int32_t* restPairs = pairs + k * plan.pairStride;
  const std::int32_t* restTaps =
      plan.taps.data() + static_cast<std::ptrdiff_t>(k) * plan.tapsPerRow;
  // The byte dot products put back 128 S from the sums they are given: none for the partial
  // term (its taps keep t - 128, as the bound knows), the whole window's for the rest, so that
  // the two add up to the unpruned dots.
  if (plan.bytes)
    kernels.correlateBytes(pairs, plan.pairStride, plan.taps.data(), plan.tapsPerRow, k,
                           ws.eitherActive.data(), blocks, rows, ws.zeros.data(),
                           ws.partDots.data(), ws.rowStride);
  else
    kernels.correlate(pairs, plan.pairStride, plan.taps.data(), plan.tapsPerRow, k,
                      ws.eitherActive.data(), blocks, rows, ws.partDots.data(), ws.rowStride);
  bool any = false;
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::ptrdiff_t o = i * ws.rowStride;
    const std::int32_t* ends[kMaxStrips];
    for (std::size_t j = 0; j < ws.endSums.size(); ++j) ends[j] = ws.endSums[j].data() + o;
    kernels.partialBound(plan.bound, ws.laneSums.data() + o, ws.laneSquares.data() + o,
                         ws.partSums.data() + o, ws.partSquares.data() + o, ws.partDots.data() + o,
                         ends, tileColumns, ws.active.data() + i * blocks);
  }
  for (std::int32_t b = 0; b < blocks; ++b) {
    ws.eitherActive[b] = ws.active[b] | (rows == 2 ? ws.active[blocks + b] : 0);
    any = any || ws.eitherActive[b];
  }
  if (!any) return false;
  if (plan.bytes)
    kernels.correlateBytes(restPairs, plan.pairStride, restTaps, plan.tapsPerRow, h - k,
                           ws.eitherActive.data(), blocks, rows, ws.laneSums.data(),
                           ws.restDots.data(), ws.rowStride);
  else
    kernels.correlate(restPairs, plan.pairStride, restTaps, plan.tapsPerRow, h - k,
                      ws.eitherActive.data(), blocks, rows, ws.restDots.data(), ws.rowStride);
  // The two parts of a lane's sum add up modulo 2^32 to the unpruned dot, which is below 2^31.
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::uint8_t* active = ws.active.data() + i * blocks;
    for (std::int32_t b = 0; b < blocks; ++b) {
      if (!active[b]) continue;
      const std::ptrdiff_t first = i * ws.rowStride + b * kBlockOutputs;
      const std::int32_t count = std::min(kBlockOutputs, tileColumns - b * kBlockOutputs);
      for (std::int32_t x = 0; x < count; ++x)
        ws.dots[first + x] =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(ws.partDots[first + x]) +
                                      static_cast<std::uint32_t>(ws.restDots[first + x]));
    }
  }
  return true;
}

// Clears the flags (ws.active) of the blocks of placement rows yi (and yi + 1 when rows is 2)
// that no level's bound over cells lets reach the threshold.
void CellBoundRows(const ScanPlan& plan, const MatchKernels& kernels, std::int32_t yi,
                   std::int32_t rows, std::int32_t blocks, std::int32_t tileColumns,
                   Workspace& ws) {
  if (plan.counts != nullptr)
    for (std::int32_t b = 0; b < rows * blocks; ++b) ws.seen += ws.active[b];
  for (std::int32_t l = 0; l < plan.levels; ++l) {
    const CellBound& c = plan.cells[l];
    ws.rings[l].Through(yi + rows - 1 + (c.gy - 1) * c.ch);
    for (std::int32_t i = 0; i < rows; ++i) {
      CellRows cellRows;
      ws.rings[l].RowsOf(yi + i, cellRows);
      const std::ptrdiff_t o = i * ws.rowStride;
      kernels.cellBound(c, ws.laneSums.data() + o, ws.laneSquares.data() + o, cellRows, tileColumns,
                        ws.active.data() + i * blocks);
    }
  }
  if (plan.counts != nullptr)
    for (std::int32_t b = 0; b < rows * blocks; ++b) ws.left += ws.active[b];
}

// Scores the placements of rows y0 .. y0 + bandRows - 1 in columns x0 .. x0 + tileColumns - 1
// and appends those reaching the threshold, in increasing y then x.
void ScanTile(const ScanInput& in, const ScanPlan& plan, std::int32_t y0, std::int32_t bandRows,
              std::int32_t x0, Workspace& ws, std::vector<MatchCandidate>& local,
              BestPlacement* best) {
  const MatchKernels& kernels = *in.kernels;
  const std::int32_t W = plan.W, w = plan.w, h = plan.h;
  const std::ptrdiff_t stride = in.source.stride;
  const std::int32_t tileColumns = std::min(kTileOutputs, plan.columns - x0);
  const std::int32_t blocks = (tileColumns + kBlockOutputs - 1) / kBlockOutputs;
  const std::int32_t span = tileColumns + w - 1;  // source columns under the tile
  const std::uint8_t* top = in.source.Row(y0) + x0;
  std::int64_t* colSum = ws.columnSums.data();
  std::int64_t* colSq = ws.columnSquares.data();

  const std::int32_t k = plan.pruneRows;
  const std::int32_t ends = k > 0 ? plan.bound.strips - 1 : 0;
  if (k > 0) ws.partLane.Start(top, stride, span, k);
  for (std::int32_t j = 0; j < ends; ++j)
    ws.endLanes[j].Start(top, stride, span, plan.bound.stripEnds[j]);
  if (plan.lanes) ws.lane.Start(top, stride, span, h);
  else StartColumnSums(top, stride, span, h, colSum, colSq);
  for (std::int32_t l = 0; l < plan.levels; ++l) ws.rings[l].Start(top, stride, tileColumns);
  const bool boundsOnly = plan.counts != nullptr && plan.counts->boundsOnly && plan.levels > 0;
  if (plan.lanes && !boundsOnly) {
    PackTileRows(kernels, plan, top, stride, span, bandRows + h - 1, W - x0, ws.pairs.data());
  }

  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  // Slides the column sums down to placement row yi and fills that row's window sums (row
  // slot `slot` of the workspace) and its block flags.
  auto prepareRow = [&](std::int32_t yi, std::int32_t slot) {
    std::uint8_t* active = ws.active.data() + slot * blocks;
    std::memset(active, 0, static_cast<std::size_t>(blocks));
    if (plan.lanes) {
      if (yi > 0) ws.lane.Slide(kernels, top, stride, span, h, yi);
      ws.lane.Row(kernels, w, tileColumns, static_cast<std::int32_t>(n),
                  ws.laneSums.data() + slot * ws.rowStride,
                  ws.laneSquares.data() + slot * ws.rowStride, active);
      if (k > 0) {
        if (yi > 0) ws.partLane.Slide(kernels, top, stride, span, k, yi);
        ws.partLane.Row(kernels, w, tileColumns, w * k, ws.partSums.data() + slot * ws.rowStride,
                        ws.partSquares.data() + slot * ws.rowStride, nullptr);
        for (std::int32_t j = 0; j < ends; ++j) {
          const std::int32_t rowsJ = plan.bound.stripEnds[j];
          if (yi > 0) ws.endLanes[j].Slide(kernels, top, stride, span, rowsJ, yi);
          ws.endLanes[j].Row(kernels, w, tileColumns, w * rowsJ,
                             ws.endSums[j].data() + slot * ws.rowStride,
                             ws.endSquares.data() + slot * ws.rowStride, nullptr);
        }
      }
      return;
    }
    double* sums = ws.sums.data() + slot * ws.rowStride;
    double* squareSums = ws.squareSums.data() + slot * ws.rowStride;
    if (yi > 0) SlideColumnSums(top, stride, span, h, yi, colSum, colSq);
    // Window sums are exact integers below 65,025 x 2^31 < 2^53: the doubles equal the
    // integral-image box sums bit for bit.
    std::int64_t s = 0, q = 0;
    for (std::int32_t c = 0; c < w; ++c) s += colSum[c], q += colSq[c];
    for (std::int32_t x = 0; x < tileColumns; ++x) {
      sums[x] = static_cast<double>(s);
      squareSums[x] = static_cast<double>(q);
      if (x + 1 < tileColumns) {
        s += colSum[x + w] - colSum[x];
        q += colSq[x + w] - colSq[x];
      }
    }
  };

  // Scores row slot `slot` (placement row y) from its dots and appends what qualifies.
  // Without a best placement to offer, only scores that may reach the threshold are computed.
  const ScoreFilter filter(in.stats, best == nullptr ? in.threshold : 0.0);
  auto collectRow = [&](std::int32_t y, std::int32_t slot) {
    const std::ptrdiff_t o = slot * ws.rowStride;
    // The flags are done with once the row's dots are in: they now keep the blocks to score.
    std::uint8_t* active = ws.active.data() + slot * blocks;
    if (filter.on)
      kernels.mayReach(filter, ws.laneSums.data() + o, ws.laneSquares.data() + o,
                       ws.dots.data() + o, tileColumns, active);
    for (std::int32_t b = 0; b < blocks; ++b) {
      if (!active[b]) continue;
      const std::int32_t first = b * kBlockOutputs;
      const std::int32_t count = std::min(kBlockOutputs, tileColumns - first);
      double* scores = ws.scores.data() + o;
      ScoreLaneBlock(kernels.score, ws.laneSums.data() + o + first,
                     ws.laneSquares.data() + o + first, ws.dots.data() + o + first, count, in.stats,
                     scores + first);
      for (std::int32_t x = first; x < first + count; ++x)
        if (scores[x] >= in.threshold) local.push_back({x0 + x, y, scores[x]});
      if (best != nullptr)
        for (std::int32_t x = first; x < first + count; ++x) best->Offer(x0 + x, y, scores[x]);
    }
  };

  if (!plan.lanes) {
    // Beyond the lanes' range: the per-window kernels, which widen per row, one placement at
    // a time.
    for (std::int32_t yi = 0; yi < bandRows; ++yi) {
      prepareRow(yi, 0);
      const std::int32_t y = y0 + yi;
      const std::uint8_t* sourceRow = in.source.Row(y);
      for (std::int32_t x = 0; x < tileColumns; ++x) {
        const double v = WindowSpread2(ws.sums[x], ws.squareSums[x], in.stats);
        if (v <= kVarianceFloor) continue;
        const double d =
            static_cast<double>(kernels.dot(sourceRow, in.templatePixels, w, h, stride, x0 + x));
        const double score = ScoreFromSpread(ws.sums[x], v, d, in.stats);
        if (score >= in.threshold) local.push_back({x0 + x, y, score});
        if (best != nullptr) best->Offer(x0 + x, y, score);
      }
    }
    return;
  }

  for (std::int32_t yi = 0; yi < bandRows; yi += 2) {
    const std::int32_t rows = std::min(2, bandRows - yi);
    for (std::int32_t i = 0; i < rows; ++i) prepareRow(yi + i, i);
    bool any = false;
    for (std::int32_t b = 0; b < blocks; ++b) {
      ws.eitherActive[b] = ws.active[b] | (rows == 2 ? ws.active[blocks + b] : 0);
      any = any || ws.eitherActive[b];
    }
    if (!any) continue;
    if (plan.levels > 0) {
      CellBoundRows(plan, kernels, yi, rows, blocks, tileColumns, ws);
      if (boundsOnly) continue;
      any = false;
      for (std::int32_t b = 0; b < blocks; ++b) {
        ws.eitherActive[b] = ws.active[b] | (rows == 2 ? ws.active[blocks + b] : 0);
        any = any || ws.eitherActive[b];
      }
      if (!any) continue;
    }
    if (k > 0) {
      if (!PrunedDots(plan, kernels, yi, rows, blocks, tileColumns, ws)) continue;
    } else if (plan.bytes)
      kernels.correlateBytes(ws.pairs.data() + yi * plan.pairStride, plan.pairStride,
                             plan.taps.data(), plan.tapsPerRow, h, ws.eitherActive.data(), blocks,
                             rows, ws.laneSums.data(), ws.dots.data(), ws.rowStride);
    else
      kernels.correlate(ws.pairs.data() + yi * plan.pairStride, plan.pairStride, plan.taps.data(),
                        plan.tapsPerRow, h, ws.eitherActive.data(), blocks, rows, ws.dots.data(),
                        ws.rowStride);
    for (std::int32_t i = 0; i < rows; ++i) collectRow(y0 + yi + i, i);
  }
}

}  // namespace

bool ScanDirect(const ScanInput& in, std::vector<MatchCandidate>& candidates, PruneShape prune,
                PruneCounts* counts) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  ScanPlan plan;
  try {
    plan = MakePlan(in, team, prune);
  } catch (...) {
    return false;
  }
  plan.counts = counts;
  const std::int32_t bands = (plan.rows + plan.bandRows - 1) / plan.bandRows;
  return ScanBandsOnTeam<Workspace>(
      bands, team, plan.columns > kTileOutputs, [&] { return Workspace(plan); },
      [&](std::int32_t band, Workspace& ws, std::vector<MatchCandidate>& bandFinds,
          BestPlacement* best) {
        const std::int32_t y0 = band * plan.bandRows,
                           bandRows = std::min(plan.bandRows, plan.rows - y0);
        in.sourceRows.Ready(y0, y0 + bandRows + plan.h - 1);
        for (std::int32_t x0 = 0; x0 < plan.columns; x0 += kTileOutputs)
          ScanTile(in, plan, y0, bandRows, x0, ws, bandFinds, best);
        if (plan.counts != nullptr) {
          plan.counts->blocks += ws.seen, plan.counts->survivors += ws.left;
          ws.seen = 0, ws.left = 0;
        }
      },
      in.best, candidates);
}

}  // namespace imgseek
