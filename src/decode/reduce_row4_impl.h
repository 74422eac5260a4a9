// The four-byte pixel row, written once over the instruction-set traits (base/simd/isa_*.h):
// each vector table's unit includes its traits and this body and instantiates it.
#pragma once

#include <cstdint>

#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

// One pixel a 32-bit lane: bytes 0 and 2 as 16-bit halves meet (first, third), bytes 1 and 3
// meet (second, 0), in one 16-bit pair multiply-add each. 77 + 150 + 29 = 256, so each pixel's
// sum stays below 2^16 and the shift by 8 leaves its byte. Four vectors a step.
template <class Isa>
void ReduceRow4With(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out) {
  using Vec = typename Isa::Vec;
  constexpr std::int32_t kStep = 4 * Isa::kLanes;
  const Vec evenMask = Isa::Set1(0x00FF00FF);
  const Vec evenWeights = Isa::Set1(w.first | w.third << 16);
  const Vec oddWeights = Isa::Set1(w.second);
  auto grey = [&](const std::uint8_t* p) {
    const Vec v = Isa::LoadFrom(p);
    const Vec even = Isa::And(v, evenMask), odd = Isa::template ShiftRightHalves<8>(v);
    return Isa::template ShiftRight<8>(
        Isa::Add(Isa::MultiplyAdd(even, evenWeights), Isa::MultiplyAdd(odd, oddWeights)));
  };
  std::int32_t x = 0;
  for (; x + kStep <= width; x += kStep) {
    const std::uint8_t* p = in + 4 * x;
    constexpr std::int32_t kVectorBytes = 4 * Isa::kLanes;
    Isa::StoreBytes(out + x, grey(p), grey(p + kVectorBytes));
    Isa::StoreBytes(out + x + 2 * Isa::kLanes, grey(p + 2 * kVectorBytes),
                    grey(p + 3 * kVectorBytes));
  }
  ReduceRowFrom(in, 4, x, width, w, out);
}

}  // namespace
}  // namespace imgseek
