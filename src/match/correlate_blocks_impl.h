// The body of CorrelateBlocksSse2 and CorrelateBlocksAvx2, written once over a vector type:
// each unit includes it with its own instruction set (Isa: Vec, kLanes, Zero, Set1, Load,
// MultiplyAdd, Add, Store). Static, like everything an AVX2 unit includes, so that no copy
// built for AVX2 can stand in for a baseline one at link time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/correlation_rows.h"

namespace imgseek {

// V vectors per placement row: enough accumulators to hide the multiply-add latency, few
// enough for the registers (two rows of V plus two taps and a load: 11 of 16 on x86-64, 7 of
// 8 with V = 2 on 32-bit x86).
#if defined(__x86_64__) || defined(_M_X64)
constexpr int kVectorsPerRow = 4;
#else
constexpr int kVectorsPerRow = 2;
#endif

template <class Isa>
static inline void CorrelateSpan(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                          const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                          std::int32_t rows, std::int32_t x, std::int32_t* dots,
                          std::ptrdiff_t dotStride) {
  using Vec = typename Isa::Vec;
  constexpr int V = kVectorsPerRow, L = Isa::kLanes;
  Vec first[V], second[V];
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) first[v] = second[v] = Isa::Zero();
  // Adds template row `t` of tap pairs against paired row `p` into `acc`.
  auto one = [&](Vec* acc, const std::int32_t* p, const std::int32_t* t) {
    for (std::int32_t k = 0; k < tapsPerRow; ++k, p += 2) {
      const Vec tap = Isa::Set1(t[k]);
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) acc[v] = Isa::Add(acc[v], Isa::MultiplyAdd(Isa::Load(p + v * L), tap));
    }
  };
  if (rows == 1) {
    for (std::int32_t r = 0; r < h; ++r) one(first, pairs + r * pairStride + x, taps + r * tapsPerRow);
  } else {
    // Paired row s meets template row s for the first placement row and s - 1 for the second.
    one(first, pairs + x, taps);
    for (std::int32_t s = 1; s < h; ++s) {
      const std::int32_t* p = pairs + s * pairStride + x;
      const std::int32_t* ta = taps + s * tapsPerRow;
      const std::int32_t* tb = ta - tapsPerRow;
      for (std::int32_t k = 0; k < tapsPerRow; ++k, p += 2) {
        const Vec tapA = Isa::Set1(ta[k]), tapB = Isa::Set1(tb[k]);
#pragma GCC unroll 4
        for (int v = 0; v < V; ++v) {
          Vec q = Isa::Load(p + v * L);
          // One load for both multiply-adds: keeps the compiler from folding it into each.
          __asm__("" : "+x"(q));
          first[v] = Isa::Add(first[v], Isa::MultiplyAdd(q, tapA));
          second[v] = Isa::Add(second[v], Isa::MultiplyAdd(q, tapB));
        }
      }
    }
    one(second, pairs + h * pairStride + x, taps + (h - 1) * tapsPerRow);
  }
#pragma GCC unroll 4
  for (int v = 0; v < V; ++v) {
    Isa::Store(dots + x + v * L, first[v]);
    if (rows == 2) Isa::Store(dots + dotStride + x + v * L, second[v]);
  }
}

template <class Isa>
static inline void CorrelateBlocksWith(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                                const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                                const std::uint8_t* active, std::int32_t blocks, std::int32_t rows,
                                std::int32_t* dots, std::ptrdiff_t dotStride) {
  constexpr std::int32_t span = kVectorsPerRow * Isa::kLanes;
  static_assert(kBlockOutputs % span == 0, "a block is a whole number of spans");
  for (std::int32_t b = 0; b < blocks; ++b) {
    if (!active[b]) continue;
    for (std::int32_t x = b * kBlockOutputs; x < (b + 1) * kBlockOutputs; x += span)
      CorrelateSpan<Isa>(pairs, pairStride, taps, tapsPerRow, h, rows, x, dots, dotStride);
  }
}

}  // namespace imgseek
