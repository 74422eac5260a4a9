/*
 * Finds a template's placements by scoring a whole search plane with cross terms from Fourier
 * transforms, tile by tile. ScanModesFft cuts the placements into a grid of tiles and builds one
 * correlator per channel, then hands tile pairs to a team of threads. Each thread keeps its own
 * scratch, while the plan, grid and correlators are shared and only read. For a pair, the
 * channels' spectra are summed, inverted once, rounded to integers and passed to ScanModeTile.
 */
#include "match/fft_mode_scan.h"

#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/band_scan.h"
#include "match/fft_correlation.h"
#include "match/fft_tile_grid.h"
#include "match/mode_tile_scan.h"

namespace imgseek {
namespace {

// One thread's storage: the transforms' arrays, the channels' summed spectrum, one tile's
// exact cross terms and the integer scan's scoring storage.
struct ModeFftScratch {
  FftWorkspace fft;
  std::vector<double> sumRe, sumIm;  // with more than one channel
  std::vector<std::int64_t> cross;   // blockY x blockX
  ModeWorkspace tiles;

  ModeFftScratch(const FftCorrelator& c, const FftGrid& g, const ModePlan& plan, std::int32_t channels)
      : fft(c), tiles(plan) {
    if (channels > 1) sumRe.resize(fft.transposedRe.size()), sumIm.resize(fft.transposedIm.size());
    cross.resize(static_cast<std::size_t>(g.blockX) * g.blockY);
  }
};

// Rounds the tile's summed correlations `d` (row stride `stride`) to the exact cross terms and
// scores its placements into `found`, band by band.
void ScoreTile(const ModeScanInput& in, const ModePlan& plan, const FftGrid& g, FftTile tile, const double* d,
               std::ptrdiff_t stride, ModeFftScratch& s, std::vector<MatchCandidate>& found, BestPlacement* best) {
  // Tiles at the right and bottom edges are cut to the placements left: with blockX 100, 250
  // columns and x0 200, 50 are scored.
  const std::int32_t columns = std::min(g.blockX, g.columns - tile.x0);
  const std::int32_t rows = std::min(g.blockY, g.rows - tile.y0);
  // The exact cross term D >= 0 is within kFftMaxError of the value v, so v + 0.5 lies in
  // (D + 0.25, D + 0.75) and truncation gives D whatever the rounding mode.
  for (std::int32_t r = 0; r < rows; ++r) {
    const double* v = d + r * stride;
    std::int64_t* out = s.cross.data() + static_cast<std::ptrdiff_t>(r) * g.blockX;
    for (std::int32_t x = 0; x < columns; ++x) out[x] = static_cast<std::int64_t>(v[x] + 0.5);
  }
  for (std::int32_t r0 = 0; r0 < rows; r0 += kModeBandRows)
    for (std::int32_t x0 = 0; x0 < columns; x0 += kModeTileOutputs) {
      // The row step stays blockX even in a cut tile, because cross is always laid out for a full
      // block.
      const ModeCross cross{s.cross.data() + static_cast<std::ptrdiff_t>(r0) * g.blockX + x0, g.blockX};
      ScanModeTile(in, plan, s.tiles, tile.y0 + r0, std::min(kModeBandRows, rows - r0), tile.x0 + x0,
                   std::min(kModeTileOutputs, columns - x0), cross, found, best);
    }
}

// Two real tiles share one complex transform, so after the inverse the real part holds tile a's
// correlations and the imaginary part tile b's.
void ScanPair(const ModeScanInput& in, const ModePlan& plan, const FftGrid& g,
              const std::vector<FftCorrelator>& correlators, std::int32_t pair, ModeFftScratch& s,
              std::vector<MatchCandidate>& found, BestPlacement* best) {
  const FftTile a = FftTileAt(g, 2 * pair);
  // With 5 tiles, pair 2 has only tile 4, since 5 < 5 fails; b is then a filler that is not used.
  const bool both = 2 * pair + 1 < g.tiles;
  const FftTile b = both ? FftTileAt(g, 2 * pair + 1) : a;
  const std::int32_t channels = in.templ.channels;
  const FftCorrelator& first = correlators[0];
  // Several channels need a separate sum, as each forward transform reuses the workspace; a single
  // channel's product can stay there.
  double* re = channels > 1 ? s.sumRe.data() : s.fft.transposedRe.data();
  double* im = channels > 1 ? s.sumIm.data() : s.fft.transposedIm.data();
  for (std::int32_t c = 0; c < channels; ++c) {
    ForwardTilePair(correlators[static_cast<std::size_t>(c)], in.planes[c], a, both ? &b : nullptr, s.fft);
    // The flag is false for channel 0, which replaces the previous pair's sum; later channels add
    // to it.
    MultiplyTileSpectrum(correlators[static_cast<std::size_t>(c)], s.fft, re, im, c > 0);
  }
  // The transform is linear, so one inverse of the sum serves all channels, and any correlator
  // would do, as all have the same sizes.
  InverseTilePair(first, re, im, FftPairColumns(g, pair), s.fft);
  ScoreTile(in, plan, g, a, s.fft.re.data(), first.stride, s, found, best);
  if (both) ScoreTile(in, plan, g, b, s.fft.im.data(), first.stride, s, found, best);
}

}  // namespace

// Returns a default FftTiles when no size is estimated to beat the integer scan by a fifth.
FftTiles ChooseModeFftTiles(const ModeScanInput& in, std::int32_t threads) {
  return ChooseFftTiles(in.planes[0].width, in.planes[0].height, in.templ.width, in.templ.height, threads,
                        *in.kernels, in.templ.channels);
}

// The tiles must come from ChooseModeFftTiles, whose error bound over all channels makes the
// rounding in ScoreTile exact. Returns false when preparation fails, with candidates untouched.
bool ScanModesFft(const ModeScanInput& in, FftTiles tiles, std::vector<MatchCandidate>& candidates) {
  // No score reaches a NaN threshold, so without a best to fill there is nothing to find.
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  const FftGrid g = MakeFftGrid(in.planes[0].width, in.planes[0].height, in.templ.width, in.templ.height,
                                tiles.nx, tiles.ny);
  ModePlan plan;
  std::vector<FftCorrelator> correlators;
  try {
    plan = MakeModePlan(in, false);
    correlators.resize(static_cast<std::size_t>(in.templ.channels));
    for (std::int32_t c = 0; c < in.templ.channels; ++c)
      MakeFftCorrelator(in.templ.planes[c], in.templ.width, in.templ.height, tiles.nx, tiles.ny,
                        correlators[static_cast<std::size_t>(c)]);
  } catch (...) {
    return false;
  }
  return ScanBandsOnTeam<ModeFftScratch>(
      g.pairs, team, true, [&] { return ModeFftScratch(correlators[0], g, plan, in.templ.channels); },
      [&](std::int32_t pair, ModeFftScratch& s, std::vector<MatchCandidate>& pairFinds, BestPlacement* best) {
        ScanPair(in, plan, g, correlators, pair, s, pairFinds, best);
      },
      in.best, candidates);
}

}  // namespace imgseek
