// One-row steps of the fast edge pipeline, one table per instruction set (portable everywhere,
// SSE2 and AVX2 on x86, NEON on aarch64; the vector ones one body, edge_rows_impl.h, with
// scalar tails). Each gives exactly what the plain
// whole-image functions give for that row.
#pragma once

#include <cstdint>
#include <vector>

#include "base/kernel_choice.h"
#include "edges/squared_thresholds.h"

namespace imgseek {

// floor(s / 289) for 0 <= s <= 289 x 255 as the vector rows compute it: one single-precision
// product, truncated. 1/289 rounds up to 0.0034602077212 (3.1e-8 relative above), so an exact
// multiple never falls below its quotient, and the largest fraction, 288/289, stays 0.0035
// below the next integer, far beyond the 3e-5 rounding error near 255. The tests walk every s.
constexpr float kInverse289 = 1.0f / 289.0f;
inline std::int32_t DivideBy289(std::int32_t s) {
  return static_cast<std::int32_t>(static_cast<float>(s) * kInverse289);
}

// Smoothed row from the five source rows rows[0..4] (y-2 ... y+2): writes out[2 .. W-3] only.
// columnSums is scratch of W entries.
using SmoothRowFn = void (*)(const std::uint8_t* const rows[5], std::int32_t width,
                             std::uint16_t* columnSums, std::uint8_t* out);

// Sobel gradients of a smoothed row from the rows above and below: writes gx, gy and
// squared = gx^2 + gy^2 at 1 .. W-2 only.
using GradientRowFn = void (*)(const std::uint8_t* up, const std::uint8_t* centre,
                               const std::uint8_t* down, std::int32_t width, std::int16_t* gx,
                               std::int16_t* gy, std::int32_t* squared);

// Non-maximum suppression and double threshold of one interior row, on squared magnitudes of
// the rows above, at and below it, all W entries of each read (columns 0 and W-1 as neighbours
// only: zero, or the ring's own magnitudes when the border is replicated). Writes all W entries of
// the class row (EdgeWeak or EdgeNone: strong pixels are taken at once) and of the edge row (255 at
// strong pixels, else 0), and appends rowStart + x of each strong pixel to seeds.
using ClassifyRowFn = void (*)(const std::int16_t* gx, const std::int16_t* gy,
                               const std::int32_t* above, const std::int32_t* centre,
                               const std::int32_t* below, std::int32_t width,
                               SquaredThresholds thresholds, std::uint8_t* classes,
                               std::uint8_t* edges, std::int32_t rowStart,
                               std::vector<std::int32_t>& seeds);

struct EdgeRowKernels {
  const char* name;  // "portable", "sse2", "avx2", "neon"
  SmoothRowFn smooth;
  GradientRowFn gradient;
  ClassifyRowFn classify;
};

// A column at a time in plain C++; built on every processor.
const EdgeRowKernels& PortableEdgeRows();
#if defined(IMGSEEK_SIMD_X86)
const EdgeRowKernels& Sse2EdgeRows();
// Only where the processor runs the avx2 level.
const EdgeRowKernels& Avx2EdgeRows();
#endif
#if defined(IMGSEEK_SIMD_NEON)
const EdgeRowKernels& NeonEdgeRows();
#endif

// The table of a level this processor runs, or of the highest level below it that has one (the
// avx512 levels take the AVX2 rows); ActiveEdgeRows() that of ActiveKernelLevel().
const EdgeRowKernels& EdgeRowsAt(KernelLevel level);
const EdgeRowKernels& ActiveEdgeRows();

}  // namespace imgseek
