// Sobel gradients and their single-precision magnitude.
#pragma once

#include <cstdint>

namespace imgseek {

// For 1 <= x <= W-2 and 1 <= y <= H-2 of the smoothed image: gx (brighter to the right is
// positive), gy (brighter below is positive) and magnitude = sqrtf((float)(gx^2 + gy^2)). The
// outer ring of the three W x H buffers is not written. One parallel region, rows split statically.
void ComputeGradients(const std::uint8_t* smoothed, std::int32_t width, std::int32_t height,
                      std::int16_t* gx, std::int16_t* gy, float* magnitude);

// The same at every pixel, the outer ring included, with coordinates clamped into the smoothed
// image (as if it were extended by its outermost pixels). On the calling thread.
void ComputeGradientsClamped(const std::uint8_t* smoothed, std::int32_t width, std::int32_t height,
                             std::int16_t* gx, std::int16_t* gy, float* magnitude);

}  // namespace imgseek
