// The search's kernels, chosen once: one table per instruction set, each entry giving exactly
// the integers and score bits of the others. The scan and the transform path's cost model take
// the table they are given; the exports pass ActiveMatchKernels().
#pragma once

#include <cstdint>

#include "match/correlation_rows.h"
#include "match/dot_product.h"

namespace imgseek {

struct MatchKernels {
  const char* name;             // "sse2", "avx2"
  std::int32_t vectorBytes;     // 16 or 32: the cost model scales its multiply-add rate by it
  DotProductKernel dot;         // per window, for templates beyond the 32-bit lanes
  CorrelateBlocksFn correlate;  // across neighbouring placements
  ScoreRowFn score;
};

// 128-bit vectors: the baseline of every x86 build.
const MatchKernels& Sse2MatchKernels();

// 256-bit vectors; use only where HasAvx2() holds.
const MatchKernels& Avx2MatchKernels();

// The AVX2 table where the processor and operating system allow it, else the SSE2 one.
const MatchKernels& ActiveMatchKernels();

}  // namespace imgseek
