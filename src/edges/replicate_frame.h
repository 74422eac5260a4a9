// The pixels that the vector rows leave out when the image is read as extended by its outermost
// pixels (EdgeBorder::Replicate): the two-pixel frame columns of the smoothed image and the
// gradients of columns 0 and W-1. A handful of pixels a row, so plain scalar code.
#pragma once

#include <cstdint>

namespace imgseek {

// Column x clamped into 0 ... n-1 (n >= 1): the index of the pixel that stands for x.
inline std::int32_t ClampIndex(std::int32_t x, std::int32_t n) {
  return x < 0 ? 0 : (x >= n ? n - 1 : x);
}

// Smoothed pixels of one row from its five source rows rows[0..4] (y-2 ... y+2, already
// clamped), with the columns clamped too: writes out at 0, 1, W-2 and W-1, the columns that
// SmoothRow leaves, and at every column when W < 5, where SmoothRow writes none.
void SmoothFrameColumnsClamped(const std::uint8_t* const rows[5], std::int32_t width,
                               std::uint8_t* out);

// Sobel gradients at columns 0 and W-1 (W >= 1) of a smoothed row from the rows above and below
// (already clamped), the columns clamped: writes gx, gy and squared there, the entries that
// GradientRow leaves.
void GradientRingColumnsClamped(const std::uint8_t* up, const std::uint8_t* centre,
                                const std::uint8_t* down, std::int32_t width, std::int16_t* gx,
                                std::int16_t* gy, std::int32_t* squared);

}  // namespace imgseek
