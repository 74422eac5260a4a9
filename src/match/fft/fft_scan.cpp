#include "match/fft/fft_scan.h"

#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/core/score_window.h"
#include "match/core/team_slots.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_tile_grid.h"
#include "match/kernels/column_sums.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/lane_window_sums.h"
#include "match/kernels/score_filter.h"

namespace imgseek {
namespace {

// One thread's storage: the transform's arrays and one row of a tile's placements.
struct TileScratch {
  FftWorkspace fft;
  std::vector<std::int64_t> columnSums, columnSquares;  // over h rows, per tile column
  LaneWindowSums lane;                                  // the same within the lanes
  std::vector<double> sums, squareSums, scores;
  std::vector<std::int32_t> laneSums, laneSquares;  // the window sums within the lanes
  std::vector<std::uint8_t> reach;                  // per block of a row: to be scored
  std::vector<std::int32_t> dots;

  std::vector<double> spectrumRe, spectrumIm;  // a tile pair's spectrum, kept for every template

  // `widest`: the correlator of the widest template; `templates` share the tile pairs.
  TileScratch(const FftCorrelator& widest, const FftGrid& g, std::int32_t templates) : fft(widest) {
    const std::size_t row = static_cast<std::size_t>(g.blockX);
    const std::size_t span = row + widest.w - 1;
    // Any template of the call may be within the lanes; the largest one sizes both.
    columnSums.resize(span), columnSquares.resize(span);
    lane.Resize(span);
    sums.resize(row), squareSums.resize(row), scores.resize(row), dots.resize(row);
    laneSums.resize(row), laneSquares.resize(row);
    reach.resize((row + kBlockOutputs - 1) / kBlockOutputs);
    if (templates > 1)
      spectrumRe.resize(fft.transposedRe.size()), spectrumIm.resize(fft.transposedIm.size());
  }
};

// Rounds the tile's correlations `d` (row stride `stride`) and scores its placements into `found`,
// in increasing y then x.
void ScoreTile(const ScanInput& in, const FftGrid& g, std::ptrdiff_t stride, FftTile tile,
               const double* d, ScoreRowFn scoreRow, TileScratch& s,
               std::vector<MatchCandidate>& found, BestPlacement* best) {
  const std::int32_t w = in.templateWidth, h = in.templateHeight;
  const std::int32_t columns = std::min(g.blockX, g.columns - tile.x0);
  const std::int32_t rows = std::min(g.blockY, g.rows - tile.y0);
  if (columns <= 0 || rows <= 0) return;  // a tile that only larger templates' placements miss
  const std::int32_t span = columns + w - 1;
  const std::uint8_t* top = in.source.Row(tile.y0) + tile.x0;
  std::int64_t* colSum = s.columnSums.data();
  std::int64_t* colSq = s.columnSquares.data();
  // Beyond kMaxLanePixels a cross term may pass 2^31: those go through 64 bits, one by one.
  const bool narrow = static_cast<std::int64_t>(w) * h <= kMaxLanePixels;
  // Without a best placement to offer, only scores that may reach the threshold are computed.
  const ScoreFilter filter(in.stats, best == nullptr ? in.threshold : 0.0);
  const std::ptrdiff_t sourceStride = in.source.stride;
  if (narrow) s.lane.Start(top, sourceStride, span, h);
  else StartColumnSums(top, sourceStride, span, h, colSum, colSq);
  for (std::int32_t yi = 0; yi < rows; ++yi) {
    if (narrow) {
      if (yi > 0) s.lane.Slide(*in.kernels, top, sourceStride, span, h, yi);
      s.lane.Row(*in.kernels, w, columns, w * h, s.laneSums.data(), s.laneSquares.data(), nullptr);
    } else {
      if (yi > 0) SlideColumnSums(top, sourceStride, span, h, yi, colSum, colSq);
      // Exact integers below 2^53, as in the integer scan.
      std::int64_t sum = 0, sq = 0;
      for (std::int32_t c = 0; c < w; ++c) sum += colSum[c], sq += colSq[c];
      for (std::int32_t x = 0; x < columns; ++x) {
        s.sums[x] = static_cast<double>(sum);
        s.squareSums[x] = static_cast<double>(sq);
        if (x + 1 < columns) {
          sum += colSum[x + w] - colSum[x];
          sq += colSq[x + w] - colSq[x];
        }
      }
    }
    // The exact cross term D >= 0 is within kFftMaxError of the value v, so v + 0.5 lies in
    // (D + 0.25, D + 0.75) and truncation gives D whatever the rounding mode.
    const double* dRow = d + yi * stride;
    const std::int32_t y = tile.y0 + yi;
    if (narrow) {
      // D < 2^31 here, so the conversion never leaves the int32 range (the compiler vectorises
      // the loop where it can).
      for (std::int32_t x = 0; x < columns; ++x)
        s.dots[x] = static_cast<std::int32_t>(dRow[x] + 0.5);
      // Exact scores by blocks, where some placement of the block may reach the threshold.
      std::fill(s.reach.begin(), s.reach.end(), std::uint8_t{1});
      if (filter.on)
        in.kernels->mayReach(filter, s.laneSums.data(), s.laneSquares.data(), s.dots.data(),
                             columns, s.reach.data());
      for (std::int32_t first = 0; first < columns; first += kBlockOutputs) {
        if (!s.reach[static_cast<std::size_t>(first / kBlockOutputs)]) continue;
        const std::int32_t count = std::min(kBlockOutputs, columns - first);
        double* scores = s.scores.data() + first;
        ScoreLaneBlock(scoreRow, s.laneSums.data() + first, s.laneSquares.data() + first,
                       s.dots.data() + first, count, in.stats, scores);
        for (std::int32_t i = 0; i < count; ++i)
          if (scores[i] >= in.threshold) found.push_back({tile.x0 + first + i, y, scores[i]});
        if (best != nullptr)
          for (std::int32_t i = 0; i < count; ++i) best->Offer(tile.x0 + first + i, y, scores[i]);
      }
    } else {
      for (std::int32_t x = 0; x < columns; ++x) {
        const double cross = static_cast<double>(static_cast<std::int64_t>(dRow[x] + 0.5));
        const double score = ScoreWindow(s.sums[x], s.squareSums[x], cross, in.stats);
        if (score >= in.threshold) found.push_back({tile.x0 + x, y, score});
        if (best != nullptr) best->Offer(tile.x0 + x, y, score);
      }
    }
  }
}

// The grids of templates that share tiles: blocks of placements sized for the largest, as many
// tiles as the one with the most placements needs. With one template, MakeFftGrid's.
std::vector<FftGrid> SharedGrids(const ScanInput* inputs, std::int32_t count, FftTiles t) {
  std::int32_t w = 0, h = 0;
  for (std::int32_t k = 0; k < count; ++k)
    w = std::max(w, inputs[k].templateWidth), h = std::max(h, inputs[k].templateHeight);
  std::vector<FftGrid> grids;
  std::int32_t tilesX = 0, tilesY = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    FftGrid g = MakeFftGrid(inputs[k].source.width, inputs[k].source.height, w, h, t.nx, t.ny);
    g.rows = inputs[k].source.height - inputs[k].templateHeight + 1;
    g.columns = inputs[k].source.width - inputs[k].templateWidth + 1;
    tilesX = std::max(tilesX, CeilDivide(g.columns, g.blockX));
    tilesY = std::max(tilesY, CeilDivide(g.rows, g.blockY));
    grids.push_back(g);
  }
  for (FftGrid& g : grids) {
    g.tilesX = tilesX, g.tilesY = tilesY, g.tiles = tilesX * tilesY;
    g.pairs = (g.tiles + 1) / 2;
  }
  return grids;
}

// Transforms tiles 2 pair and 2 pair + 1 (when there is one) once, correlates them with every
// template and scores each template's placements into its lists.
void ScanPair(const ScanInput* inputs, std::int32_t count, const std::vector<FftGrid>& grids,
              const std::vector<FftCorrelator>& correlators, std::int32_t pair, TileScratch& s,
              std::vector<std::vector<std::vector<MatchCandidate>>>& found, BestPlacement* best) {
  const FftGrid& shared = grids[0];
  const std::int32_t first = 2 * pair, second = first + 1;
  const FftTile a = FftTileAt(shared, first);
  const bool both = second < shared.tiles;
  const FftTile b = both ? FftTileAt(shared, second) : a;
  ForwardTilePair(correlators[0], inputs[0].source, a, both ? &b : nullptr, s.fft);
  if (count > 1) s.spectrumRe = s.fft.transposedRe, s.spectrumIm = s.fft.transposedIm;
  double* re = s.fft.transposedRe.data();
  double* im = s.fft.transposedIm.data();
  for (std::int32_t k = 0; k < count; ++k) {
    const FftGrid& g = grids[static_cast<std::size_t>(k)];
    const std::int32_t columns = FftPairColumns(g, pair);
    const bool rowsA = g.rows > a.y0, rowsB = both && g.rows > b.y0;
    if (columns <= 0 || !(rowsA || rowsB)) continue;
    if (k > 0) {
      std::copy(s.spectrumRe.begin(), s.spectrumRe.end(), re);
      std::copy(s.spectrumIm.begin(), s.spectrumIm.end(), im);
    }
    const FftCorrelator& c = correlators[static_cast<std::size_t>(k)];
    MultiplyTileSpectrum(c, s.fft, re, im, false);
    InverseTilePair(c, re, im, columns, s.fft);
    auto& lists = found[static_cast<std::size_t>(k)];
    const ScoreRowFn scoreRow = inputs[k].kernels->score;
    ScoreTile(inputs[k], g, c.stride, a, s.fft.re.data(), scoreRow, s, lists[first], best);
    if (both)
      ScoreTile(inputs[k], g, c.stride, b, s.fft.im.data(), scoreRow, s, lists[second], best);
  }
}

// Every template's spectrum and one list of finds per template and tile. False when storage ran
// out.
bool Prepare(const ScanInput* inputs, std::int32_t count, FftTiles tiles, std::int32_t tileCount,
             std::vector<FftCorrelator>& correlators,
             std::vector<std::vector<std::vector<MatchCandidate>>>& found) {
  try {
    correlators.resize(static_cast<std::size_t>(count));
    found.resize(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
      MakeFftCorrelator(inputs[k].templatePixels, inputs[k].templateWidth, inputs[k].templateHeight,
                        tiles.nx, tiles.ny, correlators[static_cast<std::size_t>(k)]);
      found[static_cast<std::size_t>(k)].resize(static_cast<std::size_t>(tileCount));
    }
  } catch (...) {
    return false;
  }
  return true;
}

// Tile rows in order, each tile's finds in increasing y then x: a stable sort by y within a
// tile row restores increasing y, then x. False when storage ran out.
// Each tile's list is freed once copied, into room made for all at once, so the finds are held
// about once.
bool AppendInOrder(const FftGrid& g, std::vector<std::vector<MatchCandidate>>& found,
                   std::vector<MatchCandidate>& candidates) {
  try {
    std::size_t total = candidates.size();
    for (const auto& f : found) total += f.size();
    candidates.reserve(total);
    for (std::int32_t ty = 0; ty < g.tilesY; ++ty) {
      const std::size_t start = candidates.size();
      for (std::int32_t tx = 0; tx < g.tilesX; ++tx) {
        auto& f = found[static_cast<std::size_t>(ty) * g.tilesX + tx];
        candidates.insert(candidates.end(), f.begin(), f.end());
        std::vector<MatchCandidate>().swap(f);
      }
      if (g.tilesX > 1)
        std::stable_sort(
            candidates.begin() + static_cast<std::ptrdiff_t>(start), candidates.end(),
            [](const MatchCandidate& p, const MatchCandidate& q) { return p.y < q.y; });
    }
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace

bool ScanCorrelationFft(const ScanInput& in, FftTiles tiles,
                        std::vector<MatchCandidate>& candidates) {
  return ScanCorrelationFftSizes(&in, 1, tiles, &candidates);
}

bool ScanCorrelationFftSizes(const ScanInput* inputs, std::int32_t count, FftTiles tiles,
                             std::vector<MatchCandidate>* candidates) {
  const ScanInput& in = inputs[0];
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  const std::vector<FftGrid> grids = SharedGrids(inputs, count, tiles);
  const FftGrid& shared = grids[0];
  std::vector<FftCorrelator> correlators;
  std::vector<std::vector<std::vector<MatchCandidate>>> found;  // per template, per tile
  if (!Prepare(inputs, count, tiles, shared.tiles, correlators, found)) return false;
  std::size_t widest = 0;
  for (std::int32_t k = 1; k < count; ++k)
    if (inputs[k].templateWidth > inputs[widest].templateWidth)
      widest = static_cast<std::size_t>(k);
  TeamSlots<TileScratch> slots;
  if (!slots.Open(team)) return false;
  slots.Run(
      shared.pairs, [&] { return TileScratch(correlators[widest], shared, count); },
      [&](std::int32_t pair, std::int32_t, TileScratch& scratch, BestPlacement& best) {
        ScanPair(inputs, count, grids, correlators, pair, scratch, found,
                 in.best != nullptr ? &best : nullptr);
      });
  if (!slots.Close(in.best)) return false;
  for (std::int32_t k = 0; k < count; ++k)
    if (!AppendInOrder(grids[static_cast<std::size_t>(k)], found[static_cast<std::size_t>(k)],
                       candidates[k]))
      return false;
  return true;
}

}  // namespace imgseek
