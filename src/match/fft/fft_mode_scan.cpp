#include "match/fft/fft_mode_scan.h"

#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/core/band_scan.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_tile_grid.h"
#include "match/scan/mode_tile_scan.h"

namespace imgseek {
namespace {

// A tile's exact terms as the transforms give them: the cross terms, and with a mask the window
// sums under it (per channel, and of the squares over all channels), each blockY x blockX.
struct TileTerms {
  std::vector<std::int64_t> cross, sums[kMaxChannels], squares;

  TileTerms(const FftGrid& g, std::int32_t channels, bool masked) {
    const std::size_t size = static_cast<std::size_t>(g.blockX) * g.blockY;
    cross.resize(size);
    if (!masked) return;
    for (std::int32_t c = 0; c < channels; ++c) sums[c].resize(size);
    squares.resize(size);
  }
};

// One thread's storage: the transforms' arrays, the channels' summed spectrum, the terms of
// the two tiles of a pair and the integer scan's scoring storage.
struct ModeFftScratch {
  FftWorkspace fft;
  std::vector<double> sumRe, sumIm;  // with more than one channel or a mask
  TileTerms terms[2];
  ModeWorkspace tiles;

  ModeFftScratch(const FftCorrelator& c, const FftGrid& g, const ModePlan& plan)
      : fft(c), terms{TileTerms(g, plan.C, plan.masked), TileTerms(g, plan.C, plan.masked)},
        tiles(plan) {
    if (plan.C > 1 || plan.masked)
      sumRe.resize(fft.transposedRe.size()), sumIm.resize(fft.transposedIm.size());
  }
};

// The template's spectra: one a channel and, with a mask, the mask's.
struct Spectra {
  std::vector<FftCorrelator> channels;
  FftCorrelator mask;
};

// Rounds the transform values of the tiles of a pair (row stride `stride`: tile a in the real
// parts, b, when there is one, in the imaginary ones) to the exact terms they are within
// kFftMaxError of. Every term here is at least 0, so v + 0.5 lies in (D + 0.25, D + 0.75) and
// truncation gives D whatever the rounding mode.
void RoundPair(const FftGrid& g, FftTile a, const FftTile* b, const FftWorkspace& fft,
               std::ptrdiff_t stride, std::vector<std::int64_t>& outA,
               std::vector<std::int64_t>& outB) {
  const auto round = [&](FftTile tile, const double* d, std::int64_t* out) {
    const std::int32_t columns = std::min(g.blockX, g.columns - tile.x0);
    const std::int32_t rows = std::min(g.blockY, g.rows - tile.y0);
    for (std::int32_t r = 0; r < rows; ++r) {
      const double* v = d + r * stride;
      std::int64_t* o = out + static_cast<std::ptrdiff_t>(r) * g.blockX;
      for (std::int32_t x = 0; x < columns; ++x) o[x] = static_cast<std::int64_t>(v[x] + 0.5);
    }
  };
  round(a, fft.re.data(), outA.data());
  if (b != nullptr) round(*b, fft.im.data(), outB.data());
}

// Scores the tile's placements from its terms, a run of columns at a time.
void ScoreTile(const ModeScanInput& in, const ModePlan& plan, const FftGrid& g, FftTile tile,
               const TileTerms& t, ModeWorkspace& ws, std::vector<MatchCandidate>& found,
               BestPlacement* best) {
  const std::int32_t columns = std::min(g.blockX, g.columns - tile.x0);
  const std::int32_t rows = std::min(g.blockY, g.rows - tile.y0);
  for (std::int32_t x0 = 0; x0 < columns; x0 += kModeTileOutputs) {
    ModeCross terms{t.cross.data() + x0, g.blockX};
    if (plan.masked) {
      for (std::int32_t c = 0; c < plan.C; ++c) terms.sums[c] = t.sums[c].data() + x0;
      terms.squares = t.squares.data() + x0;
    }
    ScanModeTile(in, plan, ws, tile.y0, rows, tile.x0 + x0,
                 std::min(kModeTileOutputs, columns - x0), terms, found, best);
  }
}

void ScanPair(const ModeScanInput& in, const ModePlan& plan, const FftGrid& g,
              const Spectra& spectra, std::int32_t pair, ModeFftScratch& s,
              std::vector<MatchCandidate>& found, BestPlacement* best) {
  const FftTile a = FftTileAt(g, 2 * pair);
  const bool both = 2 * pair + 1 < g.tiles;
  const FftTile b = both ? FftTileAt(g, 2 * pair + 1) : a;
  const FftTile* second = both ? &b : nullptr;
  const std::int32_t columns = FftPairColumns(g, pair);
  const FftCorrelator& first = spectra.channels[0];
  const std::ptrdiff_t stride = first.stride;
  const bool summed = plan.C > 1 || plan.masked;
  double* re = summed ? s.sumRe.data() : s.fft.transposedRe.data();
  double* im = summed ? s.sumIm.data() : s.fft.transposedIm.data();
  for (std::int32_t c = 0; c < plan.C; ++c) {
    ForwardTilePair(first, in.planes[c], a, second, s.fft);
    MultiplyTileSpectrum(spectra.channels[static_cast<std::size_t>(c)], s.fft, re, im, c > 0);
    if (!plan.masked) continue;
    // The channel's window sums under the mask, from the same spectrum.
    MultiplyTileSpectrum(spectra.mask, s.fft, s.fft.transposedRe.data(), s.fft.transposedIm.data(),
                         false);
    InverseTilePair(first, s.fft.transposedRe.data(), s.fft.transposedIm.data(), columns, s.fft);
    RoundPair(g, a, second, s.fft, stride, s.terms[0].sums[c], s.terms[1].sums[c]);
  }
  if (plan.masked) {
    ForwardTilePairSquares(first, in.planes, plan.C, a, second, s.fft);
    MultiplyTileSpectrum(spectra.mask, s.fft, s.fft.transposedRe.data(), s.fft.transposedIm.data(),
                         false);
    InverseTilePair(first, s.fft.transposedRe.data(), s.fft.transposedIm.data(), columns, s.fft);
    RoundPair(g, a, second, s.fft, stride, s.terms[0].squares, s.terms[1].squares);
  }
  InverseTilePair(first, re, im, columns, s.fft);
  RoundPair(g, a, second, s.fft, stride, s.terms[0].cross, s.terms[1].cross);
  ScoreTile(in, plan, g, a, s.terms[0], s.tiles, found, best);
  if (both) ScoreTile(in, plan, g, b, s.terms[1], s.tiles, found, best);
}

}  // namespace

bool ScanModesFft(const ModeScanInput& in, FftTiles tiles,
                  std::vector<MatchCandidate>& candidates) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  const FftGrid g = MakeFftGrid(in.planes[0].width, in.planes[0].height, in.templ.width,
                                in.templ.height, tiles.nx, tiles.ny);
  ModePlan plan;
  Spectra spectra;
  try {
    plan = MakeModePlan(in, false);
    spectra.channels.resize(static_cast<std::size_t>(in.templ.channels));
    for (std::int32_t c = 0; c < in.templ.channels; ++c)
      MakeFftCorrelator(in.templ.planes[c], in.templ.width, in.templ.height, tiles.nx, tiles.ny,
                        spectra.channels[static_cast<std::size_t>(c)]);
    if (plan.masked)
      MakeFftCorrelator(in.templ.mask, in.templ.width, in.templ.height, tiles.nx, tiles.ny,
                        spectra.mask);
  } catch (...) {
    return false;
  }
  return ScanBandsOnTeam<ModeFftScratch>(
      g.pairs, team, true, [&] { return ModeFftScratch(spectra.channels[0], g, plan); },
      [&](std::int32_t pair, ModeFftScratch& s, std::vector<MatchCandidate>& pairFinds,
          BestPlacement* best) { ScanPair(in, plan, g, spectra, pair, s, pairFinds, best); },
      in.best, candidates);
}

}  // namespace imgseek
