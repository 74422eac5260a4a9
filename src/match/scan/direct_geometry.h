// What the direct grey scans share (scan/direct_scan.cpp for one template,
// scan/batch_direct_scan.cpp for several of one size): the bands and tiles, the packing of source
// rows, and the template's taps, so that both read the same entries and give the same integers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/core/scan_input.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

// Placement rows per work item: 134 items share a 1080p search evenly among 15 threads, and
// pairing the h - 1 source rows that neighbouring items share costs little next to the
// h x w multiply-adds per placement. A thread alone needs no items to share: its longer bands
// pair those rows and start the column sums a quarter as often (about a tenth faster for
// 8 x 8 and 24 x 24 templates).
constexpr std::int32_t kBandRows = 8;
constexpr std::int32_t kSoloBandRows = 32;

// Placement columns per tile, a multiple of kBlockOutputs: a tile's paired source rows,
// (bandRows + h - 1) x (512 + w) x 4 bytes (345 kB for a 128 x 128 template in bands of 8, 445 kB
// in bands of 32), stay in a core's cache.
constexpr std::int32_t kTileOutputs = 512;

struct DirectGeometry {
  std::int32_t W, H, w, h;
  std::int32_t rows, columns;  // placements per column and per row
  std::int32_t bandRows;       // placement rows per work item
  bool lanes;                  // the cross terms fit 32-bit lanes: vector across placements
  bool bytes;                  // the table's byte dot products: quads and byte taps
  std::int32_t tapsPerRow;     // (w + 1) / 2 tap pairs, or (w + 3) / 4 byte taps, a template row
  std::int32_t pairCount;      // packed entries a kernel call reads per source row
  std::ptrdiff_t pairStride;
};

inline DirectGeometry MakeDirectGeometry(const ScanInput& in, int team) {
  DirectGeometry g;
  g.W = in.source.width, g.H = in.source.height;
  g.w = in.templateWidth, g.h = in.templateHeight;
  g.rows = g.H - g.h + 1, g.columns = g.W - g.w + 1;
  g.bandRows = team == 1 ? kSoloBandRows : kBandRows;
  g.lanes = static_cast<std::int64_t>(g.w) * g.h <= kMaxLanePixels;
  g.bytes = g.lanes && in.kernels->correlateBytes != nullptr;
  const std::int32_t tapColumns = g.bytes ? 4 : 2;  // template columns a tap covers
  g.tapsPerRow = (g.w + tapColumns - 1) / tapColumns;
  const std::int32_t tileBlocks =
      (std::min(kTileOutputs, g.columns) + kBlockOutputs - 1) / kBlockOutputs;
  g.pairCount = tileBlocks * kBlockOutputs + tapColumns * g.tapsPerRow - 1;
  g.pairStride = (g.pairCount + 7) / 8 * 8;
  return g;
}

// The template's taps as the lanes' kernels read them: h rows of tapsPerRow; a row's last ends
// in 0 past w. Byte taps: the pixel less 128 as a signed byte; pairs: the pixel in 16 bits.
inline std::vector<std::int32_t> PackTemplateTaps(const std::uint8_t* pixels,
                                                  const DirectGeometry& g) {
  const std::int32_t tapColumns = g.bytes ? 4 : 2;
  std::vector<std::int32_t> taps(static_cast<std::size_t>(g.h) * g.tapsPerRow);
  for (std::int32_t r = 0; r < g.h; ++r) {
    const std::uint8_t* t = pixels + static_cast<std::ptrdiff_t>(r) * g.w;
    for (std::int32_t k = 0; k < g.tapsPerRow; ++k) {
      std::uint32_t tap = 0;
      for (std::int32_t j = 0; j < tapColumns; ++j) {
        const std::int32_t c = tapColumns * k + j;
        if (c >= g.w) continue;
        const std::uint32_t v = g.bytes ? static_cast<std::uint8_t>(t[c] - 128) : t[c];
        tap |= v << (g.bytes ? 8 * j : 16 * j);
      }
      taps[static_cast<std::size_t>(r) * g.tapsPerRow + k] = static_cast<std::int32_t>(tap);
    }
  }
  return taps;
}

// Packs `rows` source rows from `top` (a tile `span` pixels wide, `available` pixels to the
// source's right edge) as the table's kernels read them, each pairStride entries after the last.
// The tile's part of a row is too short for the processor to see the rows as a stream: the row
// two ahead is asked for while this one is packed (a few per cent on 8 x 8 templates).
inline void PackTileRows(const MatchKernels& kernels, const DirectGeometry& g,
                         const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span,
                         std::int32_t rows, std::int32_t available, std::int32_t* out) {
  const PairRowFn pack = g.bytes ? kernels.quad : kernels.pair;
  for (std::int32_t i = 0; i < rows; ++i) {
    if (i + 2 < rows) {
      const std::uint8_t* ahead = top + static_cast<std::ptrdiff_t>(i + 2) * stride;
      for (std::int32_t o = 0; o < span; o += 64) __builtin_prefetch(ahead + o);
    }
    pack(top + static_cast<std::ptrdiff_t>(i) * stride, available, g.pairCount,
         out + i * g.pairStride);
  }
}

}  // namespace imgseek
