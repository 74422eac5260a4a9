// Portable traits of the search kernels (match/kernels/match_kernels_impl.h): four 32-bit lanes
// in plain C++, each lane worked as the x86 multiply-add works it. Included by the portable
// search table only: the portable edge and decoder rows are their column-at-a-time forms.
#pragma once

#include <cstdint>
#include <cstring>

namespace imgseek {
namespace {

struct Portable {
  static constexpr int kLanes = 4;
  static constexpr int kBytes = 16;
  struct Vec {
    std::int32_t lane[kLanes];
  };
  static Vec Zero() { return {{0, 0, 0, 0}}; }
  static Vec Set1(std::int32_t v) { return {{v, v, v, v}}; }
  static Vec Load(const std::int32_t* p) {
    Vec v;
    std::memcpy(v.lane, p, sizeof v.lane);
    return v;
  }
  static Vec Add(Vec a, Vec b) {
    for (int i = 0; i < kLanes; ++i)
      a.lane[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.lane[i]) +
                                            static_cast<std::uint32_t>(b.lane[i]));
    return a;
  }
  static void Store(std::int32_t* p, Vec v) { std::memcpy(p, v.lane, sizeof v.lane); }
  static void Pin(Vec&) {}
  static std::int64_t SumLanes(Vec v) {
    return static_cast<std::int64_t>(v.lane[0]) + v.lane[1] + v.lane[2] + v.lane[3];
  }

  // The low and the high 16 bits of a lane, as signed halves.
  static std::int32_t Low(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }
  static std::int32_t High(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) >> 16);
  }

  // Both products of a lane's 16-bit halves, added into the lane (in 32-bit unsigned
  // arithmetic, which wraps where the x86 multiply-add wraps; the kernels' sums never do).
  using Acc = Vec;
  static Acc AccZero() { return Zero(); }
  static Acc MulAcc(Acc acc, Vec pairs, Vec taps) {
    for (int i = 0; i < kLanes; ++i) {
      const std::uint32_t sum =
          static_cast<std::uint32_t>(Low(pairs.lane[i]) * Low(taps.lane[i])) +
          static_cast<std::uint32_t>(High(pairs.lane[i]) * High(taps.lane[i]));
      acc.lane[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(acc.lane[i]) + sum);
    }
    return acc;
  }
  static void StoreAcc(std::int32_t* p, Acc acc) { Store(p, acc); }

  // Four byte products a lane a step, at most 4 x 65,025 = 260,100, as on x86.
  struct Bytes {
    std::uint8_t byte[kBytes];
  };
  static Bytes LoadBytes(const std::uint8_t* p) {
    Bytes b;
    std::memcpy(b.byte, p, sizeof b.byte);
    return b;
  }
  static Vec AddByteProducts(Vec acc, Bytes s, Bytes t) {
    for (int i = 0; i < kLanes; ++i) {
      std::int32_t sum = 0;
      for (int j = 4 * i; j < 4 * i + 4; ++j)
        sum += static_cast<std::int32_t>(s.byte[j]) * t.byte[j];
      acc.lane[i] += sum;
    }
    return acc;
  }
};

}  // namespace
}  // namespace imgseek
