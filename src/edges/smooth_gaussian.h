// Exact 5 x 5 Gaussian-like smoothing (weights 2 4 5 4 2 in each direction, divisor 289).
#pragma once

#include "edges/gray_image.h"

namespace imgseek {

// Writes floor(sum of w_i * w_j * P / 289) into the target pixels (x, y) with 2 <= x <= W-3 and
// 2 <= y <= H-3; the two-pixel frame keeps what the target held. The target must have the
// source's size. Throws std::bad_alloc (before touching the target) when scratch does not fit.
// Vector rows in one parallel region.
void SmoothGaussian(const GrayImage& source, GrayImage& target);

// The same, straightforwardly: a W x H buffer of 32-bit row sums, then the vertical pass, each a
// parallel region of its own. The reference that the fast path is tested against.
void SmoothGaussianPlain(const GrayImage& source, GrayImage& target);

}  // namespace imgseek
