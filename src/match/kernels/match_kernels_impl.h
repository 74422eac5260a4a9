// The bodies of the search kernels, written once over an instruction set's traits: each kernel
// unit includes this with its own Isa.
//   integer lanes: Vec, kLanes, Zero, Set1, Load, Add, Store, SumLanes, and Pin (keeps a loaded
//     vector in a register: a no-op where loads cannot fold into arithmetic);
//   across placements: Acc (kLanes 32-bit sums, in whatever form the multiply-adds leave them),
//     AccZero, MulAcc (adds both 16-bit products of each lane's pair), StoreAcc;
//   bytes: Bytes, kBytes, LoadBytes, AddByteProducts (the products of kBytes byte pairs into
//     the lanes, at most four a lane);
//   doubles: VecD, kDoubleLanes, LoadD, StoreD, Set1D, AddD, Sub, Mul, Div, Sqrt, Int32ToDouble,
//     Equal, LessOrEqual, ZeroWhere, Select.
// Static, like everything an AVX2 unit includes, so that no copy built for AVX2 can stand in
// for a baseline one at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "match/core/mode_stats.h"
#include "match/core/score_window.h"
#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/dot_product.h"

namespace imgseek {

// V vectors per placement row: enough accumulators to hide the multiply-add latency, few
// enough for the registers (two rows of V plus two taps and a load: 11 of 16 on x86-64, 7 of
// 8 with V = 2 on 32-bit x86; NEON keeps each Acc in two registers, 16 + 2 + 1 of 32).
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
constexpr int kVectorsPerRow = 4;
#else
constexpr int kVectorsPerRow = 2;
#endif

// Vectors of one placement row a kernel step: kVectorsPerRow, or fewer where a block holds
// fewer vectors of the instruction set's lanes.
template <class Isa>
constexpr int VectorsPerSpan() {
  return kBlockOutputs / Isa::kLanes < kVectorsPerRow ? kBlockOutputs / Isa::kLanes
                                                      : kVectorsPerRow;
}

// Vectors of a wide step across neighbouring blocks, where the traits have the registers for
// it (Isa::kWideSpanVectors: with 32 vector registers, four rows of accumulators): each tap
// broadcast then serves more multiply-adds, and the loads, not the multiply-adds, bound the
// step. VectorsPerSpan where the traits do not say.
template <class Isa, class = void>
struct WideSpan {
  static constexpr int kVectors = VectorsPerSpan<Isa>();
};
template <class Isa>
struct WideSpan<Isa, std::void_t<decltype(Isa::kWideSpanVectors)>> {
  static constexpr int kVectors = Isa::kWideSpanVectors;
};

// How the kernel's source rows and taps are packed. Pairs: each lane holds two neighbouring
// source pixels as 16-bit halves and each tap two template pixels; MulAcc adds both products,
// and the sums start at zero. (Tables with byte dot products add a form of four pixels a lane:
// match_kernels_avx512_vnni.cpp.)
template <class Isa>
struct PairForm {
  static constexpr int kColumns = 2;  // template columns a tap covers
  static typename Isa::Acc Start(const std::int32_t*, std::ptrdiff_t) { return Isa::AccZero(); }
  static typename Isa::Acc MulAcc(typename Isa::Acc acc, typename Isa::Vec q,
                                  typename Isa::Vec tap) {
    return Isa::MulAcc(acc, q, tap);
  }
};

template <class Isa, class Form, int V = VectorsPerSpan<Isa>()>
static inline void CorrelateSpan(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                                 const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                                 std::int32_t rows, std::int32_t x, const std::int32_t* sums,
                                 std::int32_t* dots, std::ptrdiff_t dotStride) {
  using Vec = typename Isa::Vec;
  using Acc = typename Isa::Acc;
  constexpr int L = Isa::kLanes, C = Form::kColumns;
  Acc first[V], second[V];
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    first[v] = Form::Start(sums, x + v * L);
    second[v] = rows == 2 ? Form::Start(sums, dotStride + x + v * L) : first[v];
  }
  // Adds template row `t` of taps against packed row `p` into `acc`.
  auto one = [&](Acc* acc, const std::int32_t* p, const std::int32_t* t) {
    for (std::int32_t k = 0; k < tapsPerRow; ++k, p += C) {
      const Vec tap = Isa::Set1(t[k]);
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) acc[v] = Form::MulAcc(acc[v], Isa::Load(p + v * L), tap);
    }
  };
  if (rows == 1) {
    for (std::int32_t r = 0; r < h; ++r)
      one(first, pairs + r * pairStride + x, taps + r * tapsPerRow);
  } else {
    // Packed row s meets template row s for the first placement row and s - 1 for the second.
    one(first, pairs + x, taps);
    for (std::int32_t s = 1; s < h; ++s) {
      const std::int32_t* p = pairs + s * pairStride + x;
      const std::int32_t* ta = taps + s * tapsPerRow;
      const std::int32_t* tb = ta - tapsPerRow;
      for (std::int32_t k = 0; k < tapsPerRow; ++k, p += C) {
        const Vec tapA = Isa::Set1(ta[k]), tapB = Isa::Set1(tb[k]);
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
          Vec q = Isa::Load(p + v * L);
          // One load for both multiply-adds: keeps the compiler from folding it into each.
          Isa::Pin(q);
          first[v] = Form::MulAcc(first[v], q, tapA);
          second[v] = Form::MulAcc(second[v], q, tapB);
        }
      }
    }
    one(second, pairs + h * pairStride + x, taps + (h - 1) * tapsPerRow);
  }
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    Isa::StoreAcc(dots + x + v * L, first[v]);
    if (rows == 2) Isa::StoreAcc(dots + dotStride + x + v * L, second[v]);
  }
}

// CorrelateBlocksFn in a packing form; `sums` is the form's (the pairs read none).
template <class Isa, class Form>
static inline void CorrelateBlocksIn(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                                     const std::int32_t* taps, std::int32_t tapsPerRow,
                                     std::int32_t h, const std::uint8_t* active,
                                     std::int32_t blocks, std::int32_t rows,
                                     const std::int32_t* sums, std::int32_t* dots,
                                     std::ptrdiff_t dotStride) {
  constexpr std::int32_t span = VectorsPerSpan<Isa>() * Isa::kLanes;
  static_assert(kBlockOutputs % span == 0, "a block is a whole number of spans");
  constexpr int wideVectors = WideSpan<Isa>::kVectors;
  constexpr std::int32_t wideBlocks = wideVectors * Isa::kLanes / kBlockOutputs;
  static_assert(
      wideVectors == VectorsPerSpan<Isa>() || wideVectors * Isa::kLanes % kBlockOutputs == 0,
      "a wide step is a whole number of blocks");
  std::int32_t b = 0;
  if constexpr (wideBlocks > 1) {
    // Wide steps where one of their blocks is active (the dots of an inactive one go unread).
    for (; b + wideBlocks <= blocks; b += wideBlocks) {
      bool any = false;
      for (std::int32_t i = 0; i < wideBlocks; ++i) any = any || active[b + i];
      if (any)
        CorrelateSpan<Isa, Form, wideVectors>(pairs, pairStride, taps, tapsPerRow, h, rows,
                                              b * kBlockOutputs, sums, dots, dotStride);
    }
  }
  for (; b < blocks; ++b) {
    if (!active[b]) continue;
    for (std::int32_t x = b * kBlockOutputs; x < (b + 1) * kBlockOutputs; x += span)
      CorrelateSpan<Isa, Form>(pairs, pairStride, taps, tapsPerRow, h, rows, x, sums, dots,
                               dotStride);
  }
}

template <class Isa>
static inline void CorrelateBlocksWith(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                                       const std::int32_t* taps, std::int32_t tapsPerRow,
                                       std::int32_t h, const std::uint8_t* active,
                                       std::int32_t blocks, std::int32_t rows, std::int32_t* dots,
                                       std::ptrdiff_t dotStride) {
  CorrelateBlocksIn<Isa, PairForm<Isa>>(pairs, pairStride, taps, tapsPerRow, h, active, blocks,
                                        rows, nullptr, dots, dotStride);
}

// The per-window dot product: Isa::kBytes pixels a step along each template row.
template <class Isa>
static std::int64_t DotProductWith(const std::uint8_t* sourceRow,
                                   const std::uint8_t* templatePixels, std::int32_t w,
                                   std::int32_t h, std::ptrdiff_t sourceStride, std::int32_t x) {
  using Vec = typename Isa::Vec;
  constexpr std::int32_t B = Isa::kBytes;
  std::int64_t total = 0;
  const std::uint8_t* p = sourceRow + x;
  const std::uint8_t* t = templatePixels;
  for (std::int32_t r = 0; r < h; ++r, p += sourceStride, t += w) {
    std::int32_t j = 0;
    while (j + B <= w) {
      Vec acc = Isa::Zero();
      for (std::int32_t step = 0; step < kStepsPerLaneFlush && j + B <= w; ++step, j += B)
        acc = Isa::AddByteProducts(acc, Isa::LoadBytes(p + j), Isa::LoadBytes(t + j));
      total += Isa::SumLanes(acc);
    }
    for (; j < w; ++j) total += static_cast<std::int32_t>(p[j]) * t[j];
  }
  return total;
}

// Scores of a row of placements: the operations of ScoreWindow, one by one, in lanes. IEEE
// division and square root give the same bits in a lane as in a scalar register, and no
// multiply-add is fused (-ffp-contract=off).
template <class Isa>
static void ScoreRowWith(const double* sums, const double* squareSums, const std::int32_t* dots,
                         std::int32_t count, const TemplateStats& stats, double* scores) {
  using VecD = typename Isa::VecD;
  constexpr std::int32_t L = Isa::kDoubleLanes;
  const VecD n = Isa::Set1D(stats.n), sum = Isa::Set1D(stats.sum);
  const VecD spread = Isa::Set1D(stats.spread), floor = Isa::Set1D(kVarianceFloor);
  const VecD zero = Isa::Set1D(0.0), nan = Isa::Set1D(kNoScore);
  std::int32_t i = 0;
  for (; i + L <= count; i += L) {
    const VecD s = Isa::LoadD(sums + i), ssq = Isa::LoadD(squareSums + i);
    const VecD d = Isa::Int32ToDouble(dots + i);
    const VecD v = Isa::Sub(ssq, Isa::Div(Isa::Mul(s, s), n));
    const VecD denominator = Isa::Mul(Isa::Sqrt(v), spread);
    const VecD numerator = Isa::Sub(d, Isa::Div(Isa::Mul(s, sum), n));
    const VecD score =
        Isa::ZeroWhere(Isa::Equal(denominator, zero), Isa::Div(numerator, denominator));
    Isa::StoreD(scores + i, Isa::Select(Isa::LessOrEqual(v, floor), nan, score));
  }
  for (; i < count; ++i) scores[i] = ScoreWindow(sums[i], squareSums[i], dots[i], stats);
}

// ModeScoreRowPlain's operations, kDoubleLanes placements at a time.
template <class Isa>
static void ModeScoreRowWith(const double* const* sums, std::int32_t channels,
                             const double* spreads, const double* cross, std::int32_t count,
                             const ModeStats& stats, double* scores) {
  using VecD = typename Isa::VecD;
  constexpr std::int32_t L = Isa::kDoubleLanes;
  const VecD n = Isa::Set1D(stats.n), spread = Isa::Set1D(stats.spread),
             floor = Isa::Set1D(kVarianceFloor);
  const VecD zero = Isa::Set1D(0.0), nan = Isa::Set1D(kNoScore);
  VecD t[kMaxChannels];
  for (std::int32_t c = 0; c < channels; ++c) t[c] = Isa::Set1D(stats.sums[c]);
  std::int32_t i = 0;
  for (; i + L <= count; i += L) {
    const VecD v = Isa::LoadD(spreads + i);
    VecD st = Isa::Mul(Isa::LoadD(sums[0] + i), t[0]);
    for (std::int32_t c = 1; c < channels; ++c)
      st = Isa::AddD(st, Isa::Mul(Isa::LoadD(sums[c] + i), t[c]));
    const VecD denominator = Isa::Mul(Isa::Sqrt(v), spread);
    const VecD numerator = Isa::Sub(Isa::LoadD(cross + i), Isa::Div(st, n));
    const VecD score =
        Isa::ZeroWhere(Isa::Equal(denominator, zero), Isa::Div(numerator, denominator));
    Isa::StoreD(scores + i, Isa::Select(Isa::LessOrEqual(v, floor), nan, score));
  }
  ModeScoreRowPlain(sums, channels, spreads, cross, i, count, stats, scores);
}

}  // namespace imgseek
