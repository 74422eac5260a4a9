// The search's kernels, chosen once: one table per instruction set, each entry giving exactly
// the integers and score bits of the others. The scan and the transform path's cost model take
// the table they are given; the exports pass ActiveMatchKernels().
//
// Every build has the portable table (plain C++, the only one on processors without a vector
// unit of ours); x86 builds add SSE2, AVX2 and AVX-512, aarch64 builds NEON. The build defines
// IMGSEEK_SIMD_X86 or IMGSEEK_SIMD_NEON (cmake/ImgseekFlags.cmake), or neither.
#pragma once

#include <cstdint>

#include "base/kernel_choice.h"
#include "match/core/mode_stats.h"
#include "match/kernels/cell_bound.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/dot_product.h"
#include "match/kernels/lane_window_rows.h"
#include "match/kernels/partial_bound.h"
#include "match/kernels/score_filter.h"

namespace imgseek {

struct MatchKernels {
  const char* name;             // "portable", "sse2", "avx2", "avx512", "avx512vnni", "neon"
  std::int32_t vectorBytes;     // 4, 16 or 32: the cost model scales its multiply-add rate by it
  DotProductKernel dot;         // per window, for templates beyond the 32-bit lanes
  CorrelateBlocksFn correlate;  // across neighbouring placements
  ScoreRowFn score;
  PairRowFn pair;              // source rows as the 16-bit pairs that `correlate` reads
  ModeScoreRowFn modeScore;    // the colour and masked search's scores
  SlideLaneSumsFn slideLanes;  // the 32-bit column sums of templates within the lanes
  LaneWindowRowFn laneRow;     // and their window sums
  MayReachFn mayReach;         // which blocks may reach a positive threshold
  // Byte dot products, four pixels a lane (null where the table has none): the scan then packs
  // its rows and taps for these instead of `pair` and `correlate`.
  QuadRowFn quad;
  CorrelateBytesFn correlateBytes;
  PartialBoundFn
      partialBound;       // which blocks may reach a positive threshold from a partial cross term
  CellBoundFn cellBound;  // which blocks may reach a positive threshold from sums over cells
};

// Plain C++ in 32-bit integers and doubles: the fallback, and built everywhere.
const MatchKernels& PortableMatchKernels();

#if defined(IMGSEEK_SIMD_X86)
// 128-bit vectors: the baseline of every x86 build.
const MatchKernels& Sse2MatchKernels();

// 256-bit vectors; use only where HasAvx2() holds.
const MatchKernels& Avx2MatchKernels();

// The AVX2 table with 512-bit vectors across placements; use only where HasAvx512() holds.
const MatchKernels& Avx512MatchKernels();

// The AVX-512 table with the byte dot products of AVX-512 VNNI; only where HasAvx512Vnni().
const MatchKernels& Avx512VnniMatchKernels();
#endif

#if defined(IMGSEEK_SIMD_NEON)
// 128-bit Advanced SIMD vectors, present on every aarch64 processor.
const MatchKernels& NeonMatchKernels();
#endif

// The table of a level this processor runs (RunsKernelLevel in base/kernel_choice.h): every
// level has one.
const MatchKernels& MatchKernelsAt(KernelLevel level);

// MatchKernelsAt(ActiveKernelLevel()): the AVX-512 VNNI, AVX-512, AVX2 or SSE2 table on x86, NEON
// on aarch64, or the portable one, as the probe or IMGSEEK_KERNELS says.
const MatchKernels& ActiveMatchKernels();

}  // namespace imgseek
