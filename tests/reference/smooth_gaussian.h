// Exact 5 x 5 Gaussian-like smoothing (weights 2 4 5 4 2 in each direction, divisor 289) of a
// whole image: the shipped row kernel over every row, the plain definition, and the plain
// definition with the image extended by its outermost pixels.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

// Writes floor(sum of w_i * w_j * P / 289) into the target pixels (x, y) with 2 <= x <= W-3 and
// 2 <= y <= H-3 of `target` (W x H bytes, packed); the two-pixel frame keeps what it held. Throws
// std::bad_alloc (before touching the target) when scratch does not fit. The shipped smoothing row
// (ActiveEdgeRows) over every row, in one parallel region.
void SmoothGaussian(const ImageView& source, std::uint8_t* target);

// The same, straightforwardly: a W x H buffer of 32-bit row sums, then the vertical pass, each a
// parallel region of its own. The reference that the fast path is tested against.
void SmoothGaussianPlain(const ImageView& source, std::uint8_t* target);

// Every pixel of `target` (W x H bytes, packed), with the image extended by its outermost pixels:
// source coordinates clamped into the image. One pixel at a time, all 25 products, on the
// calling thread.
void SmoothGaussianClampedPlain(const ImageView& source, std::uint8_t* target);

}  // namespace imgseek
