#include "match/fft_scan.h"


#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/column_sums.h"
#include "match/correlation_rows.h"
#include "match/fft_correlation.h"
#include "match/fft_tile_grid.h"
#include "match/score_window.h"
#include "match/team_slots.h"

namespace imgseek {
namespace {

// Estimated costs, in nanoseconds, measured on 1920 x 1080 searches on one core. The integer
// scan costs about N / kLaneMacsPerNs + kLaneNsPerPlacement per placement with 32-byte vectors
// (the rate scales with the vector width). A tile pair of M = 2^L points costs about M (L + kFftFixedStages) times
// kFftNsPerPointStage[L]: fixed costs weigh on small tiles, and from 512 x 256 on the four
// arrays (32 bytes a point) no longer stay near the core. Scoring adds
// kFftScoreNsPerPlacement. With these, one thread at 1920 x 1080 moves to the transforms from
// templates of about 28 x 28 on.
constexpr double kLaneMacsPerNs = 55.0;
constexpr double kLaneNsPerPlacement = 10.0;
constexpr double kFftFixedStages = 6.0;
constexpr double kFftScoreNsPerPlacement = 3.0;
// A masked window sum costs about this per run and sum (measured on 24 x 24 and 64 x 64 discs).
constexpr double kMaskRunNs = 0.6;
// For L <= 12, 13, .., 19, >= 20.
constexpr double kFftNsPerPointStage[] = {1.0, 0.9, 0.85, 0.8, 0.85, 1.5, 1.4, 1.6, 2.0};
// Each call also transforms the template once, on one thread, and each thread touches its four
// fresh arrays (32 bytes a point) for the first time: about 2 ns a point.
constexpr double kFftFreshNsPerPoint = 2.0;

double FftNsPerPointStage(std::int32_t stages) {
  return kFftNsPerPointStage[std::min(8, std::max(0, stages - 12))];
}

// Larger tiles were slower in every case measured, and would hold 134 MB per thread.
constexpr std::int32_t kMaxTileSide = 1024;
// Below this the fixed costs per tile dominate.
constexpr std::int32_t kMinTileSide = 16;

// The least tile side of at least v (and kMinTileSide); above kMaxTileSide when none fits.
std::int32_t PowerOfTwoAtLeast(std::int32_t v) {
  std::int32_t p = kMinTileSide;
  while (p < v && p <= kMaxTileSide) p *= 2;
  return p;
}

// One thread's storage: the transform's arrays and one row of a tile's placements.
struct TileScratch {
  FftWorkspace fft;
  std::vector<std::int64_t> columnSums, columnSquares;  // over h rows, per tile column
  std::vector<double> sums, squareSums, scores;
  std::vector<std::int32_t> dots;

  TileScratch(const FftCorrelator& c, const FftGrid& g) : fft(c) {
    const std::size_t row = static_cast<std::size_t>(g.blockX);
    columnSums.resize(row + c.w - 1), columnSquares.resize(row + c.w - 1);
    sums.resize(row), squareSums.resize(row), scores.resize(row), dots.resize(row);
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
  const std::int32_t span = columns + w - 1;
  const std::uint8_t* top = in.source.Row(tile.y0) + tile.x0;
  std::int64_t* colSum = s.columnSums.data();
  std::int64_t* colSq = s.columnSquares.data();
  StartColumnSums(top, in.source.stride, span, h, colSum, colSq);
  // Beyond kMaxLanePixels a cross term may pass 2^31: those go through 64 bits, one by one.
  const bool narrow = static_cast<std::int64_t>(w) * h <= kMaxLanePixels;
  for (std::int32_t yi = 0; yi < rows; ++yi) {
    if (yi > 0) SlideColumnSums(top, in.source.stride, span, h, yi, colSum, colSq);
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
    // The exact cross term D >= 0 is within kFftMaxError of the value v, so v + 0.5 lies in
    // (D + 0.25, D + 0.75) and truncation gives D whatever the rounding mode.
    const double* dRow = d + yi * stride;
    const std::int32_t y = tile.y0 + yi;
    if (narrow) {
      // D < 2^31 here, so the conversion never leaves the int32 range (the compiler vectorises
      // the loop where it can).
      std::int32_t x = 0;
      for (; x < columns; ++x) s.dots[x] = static_cast<std::int32_t>(dRow[x] + 0.5);
      scoreRow(s.sums.data(), s.squareSums.data(), s.dots.data(), columns, in.stats,
               s.scores.data());
      for (x = 0; x < columns; ++x)
        if (s.scores[x] >= in.threshold) found.push_back({tile.x0 + x, y, s.scores[x]});
      if (best != nullptr)
        for (x = 0; x < columns; ++x) best->Offer(tile.x0 + x, y, s.scores[x]);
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

// Correlates tiles 2 pair and 2 pair + 1 (when there is one) and scores them into their lists.
void ScanPair(const ScanInput& in, const FftGrid& g, const FftCorrelator& correlator,
              ScoreRowFn scoreRow, std::int32_t pair, TileScratch& s,
              std::vector<std::vector<MatchCandidate>>& found, BestPlacement* best) {
  const std::int32_t first = 2 * pair, second = first + 1;
  const FftTile a = FftTileAt(g, first);
  const bool both = second < g.tiles;
  const FftTile b = both ? FftTileAt(g, second) : a;
  const std::int32_t columns = FftPairColumns(g, pair);
  CorrelateTilePair(correlator, in.source, a, both ? &b : nullptr, columns, s.fft);
  ScoreTile(in, g, correlator.stride, a, s.fft.re.data(), scoreRow, s, found[first], best);
  if (both) ScoreTile(in, g, correlator.stride, b, s.fft.im.data(), scoreRow, s, found[second], best);
}

// The template's spectrum and one list of finds per tile. False when storage ran out.
bool Prepare(const ScanInput& in, FftTiles tiles, const FftGrid& g, FftCorrelator& correlator,
             std::vector<std::vector<MatchCandidate>>& found) {
  try {
    MakeFftCorrelator(in.templatePixels, in.templateWidth, in.templateHeight, tiles.nx, tiles.ny,
                      correlator);
    found.resize(static_cast<std::size_t>(g.tiles));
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

double EstimateIntegerScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                             std::int32_t threads, const MatchKernels& kernels) {
  const double n = static_cast<double>(w) * h;
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  const double laneRate = kLaneMacsPerNs * kernels.vectorBytes / 32;
  return std::ceil(placements / std::max(threads, 1)) * (n / laneRate + kLaneNsPerPlacement);
}

FftTiles ChooseFftTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels, std::int32_t channels,
                        std::int32_t maskRuns) {
  threads = std::max(threads, 1);
  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  const double perThread = std::ceil(placements / threads);
  // The runs' window sums: each run reads two prefix sums a channel and one of the squares.
  const double integerCost = channels * EstimateIntegerScanNs(W, H, w, h, threads, kernels) +
                             perThread * maskRuns * (channels + 1) * kMaskRunNs;
  // Transforms a tile pair: a forward one a plane, one inverse for the cross terms and, with a
  // mask, one forward of the squares and an inverse for each window sum.
  const double halves = maskRuns > 0 ? 2 * channels + 3 : channels + 1;
  // Where the two are close the estimate cannot tell them apart (on a shared machine the
  // measurements behind it vary by a tenth or more): the transforms must promise a fifth less.
  FftTiles best;
  double bestCost = 0.8 * integerCost;
  for (std::int32_t nx = PowerOfTwoAtLeast(w); nx <= kMaxTileSide; nx *= 2) {
    for (std::int32_t ny = PowerOfTwoAtLeast(h); ny <= kMaxTileSide; ny *= 2) {
      if (channels * FftErrorBound(nx, ny, n) > kFftMaxError) continue;
      const FftGrid g = MakeFftGrid(W, H, w, h, nx, ny);
      const double m = static_cast<double>(nx) * ny;
      const std::int32_t stages = static_cast<std::int32_t>(std::lround(std::log2(m)));
      // A forward or an inverse transform is about half of a correlation.
      const double pairCost = m * (stages + kFftFixedStages) * FftNsPerPointStage(stages) * halves / 2;
      const double cost = (CeilDivide(g.pairs, threads) + 1) * pairCost + m * kFftFreshNsPerPoint +
                          perThread * kFftScoreNsPerPlacement;
      if (cost < bestCost) best = {nx, ny}, bestCost = cost;
      if (ny >= H) break;  // taller tiles would only add rows of zeros
    }
    if (nx >= W) break;
  }
  return best;
}

bool ScanCorrelationFft(const ScanInput& in, FftTiles tiles,
                        std::vector<MatchCandidate>& candidates) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  const FftGrid g =
      MakeFftGrid(in.source.width, in.source.height, in.templateWidth, in.templateHeight, tiles.nx,
                  tiles.ny);
  const ScoreRowFn scoreRow = in.kernels->score;
  FftCorrelator correlator;
  std::vector<std::vector<MatchCandidate>> found;  // per tile
  if (!Prepare(in, tiles, g, correlator, found)) return false;
  TeamSlots<TileScratch> slots;
  if (!slots.Open(team)) return false;
  slots.Run(g.pairs, [&] { return TileScratch(correlator, g); },
            [&](std::int32_t pair, std::int32_t, TileScratch& scratch, BestPlacement& best) {
              ScanPair(in, g, correlator, scoreRow, pair, scratch, found, in.best != nullptr ? &best : nullptr);
            });
  if (!slots.Close(in.best)) return false;

  return AppendInOrder(g, found, candidates);
}

}  // namespace imgseek
