// The template at another scale: one 8-bit plane resized with stb_image_resize's default filter
// (Mitchell when shrinking, Catmull-Rom when growing) and clamped edges.
#pragma once

#include <cstdint>
#include <vector>

namespace imgseek {

// The side of a template of `side` pixels at `factor`: rounded to the nearest whole pixel, at
// least 1 (factor in [0.1, 10], side below 2^31 / 10).
std::int32_t ScaledSide(std::int32_t side, double factor);

// `in` (packed w x h) resized to packed ow x oh in `out`. A size equal to the input's is the
// input itself: the filter would still blur at a ratio of 1. False when the resizer could not
// have its working storage. Throws std::bad_alloc (`out`).
bool ResizePlane(const std::uint8_t* in, std::int32_t w, std::int32_t h, std::int32_t ow,
                 std::int32_t oh, std::vector<std::uint8_t>& out);

}  // namespace imgseek
