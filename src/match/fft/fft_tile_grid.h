// The tiles of a transform scan: each nx x ny tile holds (nx - w + 1) x (ny - h + 1)
// placements, tiles in rows across the placements, taken two at a time (one in the real parts,
// one in the imaginary parts of a transform).
#pragma once

#include <algorithm>
#include <cstdint>

#include "match/fft/fft_correlation.h"

namespace imgseek {

struct FftGrid {
  std::int32_t rows, columns;   // placements
  std::int32_t blockX, blockY;  // placements per tile
  std::int32_t tilesX, tilesY, tiles, pairs;
};

inline std::int32_t CeilDivide(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>((a + b - 1) / b);
}

inline FftGrid MakeFftGrid(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                           std::int32_t nx, std::int32_t ny) {
  FftGrid g;
  g.rows = H - h + 1, g.columns = W - w + 1;
  g.blockX = nx - w + 1, g.blockY = ny - h + 1;
  g.tilesX = CeilDivide(g.columns, g.blockX), g.tilesY = CeilDivide(g.rows, g.blockY);
  g.tiles = g.tilesX * g.tilesY;
  g.pairs = (g.tiles + 1) / 2;
  return g;
}

// Tile t's first placement.
inline FftTile FftTileAt(const FftGrid& g, std::int32_t t) {
  return {t % g.tilesX * g.blockX, t / g.tilesX * g.blockY};
}

// The placement columns wanted from the transforms of tile pair `pair`: those of its wider
// tile (the last tile of a row may be narrower).
inline std::int32_t FftPairColumns(const FftGrid& g, std::int32_t pair) {
  const FftTile a = FftTileAt(g, 2 * pair);
  const bool both = 2 * pair + 1 < g.tiles;
  const std::int32_t bColumns = both ? g.columns - FftTileAt(g, 2 * pair + 1).x0 : 0;
  return std::min(g.blockX, std::max(g.columns - a.x0, bColumns));
}

}  // namespace imgseek
