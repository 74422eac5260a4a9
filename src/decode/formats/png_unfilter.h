// PNG's row filters undone, as stbi__create_png_image_raw undoes them.
#pragma once

#include <cstdint>

namespace imgseek {

// One row in place: `cur` holds the n filtered bytes (the filter type byte aside), `prior` the
// row above, already unfiltered (null for the first row, which reads zeros above it). `bpp`:
// bytes a pixel (1, 2, 3, 4, 6 or 8; 1 for samples of fewer than 8 bits); n is a multiple of it.
// Filter types past 4 leave the row as it is (the caller refuses them).
//
// Sub, Average and Paeth make each byte depend on the byte one pixel to its left, a chain that
// a byte at a time runs at an add, a shift and an add per byte (Average on 4K RGBA: 20 ms of a
// 70 ms decode). Pixels of 2 bytes or more take a whole pixel a step in a vector register
// (SSE2 on x86, NEON on ARM), the same integers.
void UnfilterRow(int bpp, unsigned filter, std::uint8_t* cur, const std::uint8_t* prior,
                 std::uint32_t n);

}  // namespace imgseek
