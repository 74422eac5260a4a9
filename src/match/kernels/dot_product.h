// Window dot product: the sum over the template's w x h pixels of source byte times template
// byte, for the window whose top-left pixel is column x of `sourceRow`. Every kernel returns the
// exact sum (at most 65,025 x 2^31, well inside 64 bits), reads only the window's and the
// template's bytes, and needs no alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgseek {

using DotProductKernel = std::int64_t (*)(const std::uint8_t* sourceRow,
                                          const std::uint8_t* templatePixels, std::int32_t w,
                                          std::int32_t h, std::ptrdiff_t sourceStride,
                                          std::int32_t x);

// Blocks of at most this many vector steps are summed in 32-bit lanes before being added to
// the 64-bit total. Each lane gains at most 4 x 255 x 255 = 260,100 per step, and
// 8,192 x 260,100 = 2,130,739,200 < 2^31, so a lane never overflows however wide the row.
constexpr std::int32_t kStepsPerLaneFlush = 8192;

}  // namespace imgseek
