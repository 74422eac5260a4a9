// Window dot product: the sum over the template's w x h pixels of source byte times template
// byte, for the window whose top-left pixel is column x of `sourceRow`. Every kernel returns the
// exact sum (at most 65,025 x 2^31, well inside 64 bits), reads only the window's and the
// template's bytes, and needs no alignment.
#pragma once

#include <cstdint>

namespace imgseek {

using DotProductKernel = std::int64_t (*)(const std::uint8_t* sourceRow,
                                          const std::uint8_t* templatePixels, std::int32_t w,
                                          std::int32_t h, std::int32_t sourceStride,
                                          std::int32_t x);

// The definition, one product at a time: the truth the vector kernels are tested against.
std::int64_t DotProductReference(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                                 std::int32_t w, std::int32_t h, std::int32_t sourceStride,
                                 std::int32_t x);

// 16 pixels a step with 128-bit vectors; the baseline of every build.
std::int64_t DotProductSse2(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                            std::int32_t w, std::int32_t h, std::int32_t sourceStride,
                            std::int32_t x);

// 32 pixels a step with 256-bit vectors; call only where Avx2Available() holds.
std::int64_t DotProductAvx2(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                            std::int32_t w, std::int32_t h, std::int32_t sourceStride,
                            std::int32_t x);

// The kernel the probe allows: AVX2 where the processor and OS support it, else SSE2.
DotProductKernel SelectDotProductKernel();

// Blocks of at most this many vector steps are summed in 32-bit lanes before being added to
// the 64-bit total. Each lane gains at most 4 x 255 x 255 = 260,100 per step, and
// 8,192 x 260,100 = 2,130,739,200 < 2^31, so a lane never overflows however wide the row.
constexpr std::int32_t kStepsPerLaneFlush = 8192;

}  // namespace imgseek
