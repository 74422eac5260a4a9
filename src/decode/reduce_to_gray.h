// Colour pixel buffers -> one 8-bit grey channel with the decoder's own luminance,
// (77 R + 150 G + 29 B) >> 8, so that a buffer and the same picture saved as a file and decoded
// give the same grey bytes. Alpha (or the padding byte of BGRX) is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"

namespace imgseek {

enum class ColourLayout { Rgb, Bgr, Rgba, Bgra };

// Bytes per pixel of a layout.
constexpr int BytesPerPixel(ColourLayout layout) {
  return layout == ColourLayout::Rgb || layout == ColourLayout::Bgr ? 3 : 4;
}

// The grey image of width x height pixels whose row y starts at top + y * stride; only the
// pixels' bytes are read. One parallel pass over rows (threads 0: the team's default), 16 pixels
// or more a vector step (3-byte pixels through the 4-byte kernel, reduce_rows.h). Throws
// std::bad_alloc when the image cannot be had.
Image ReduceToGray(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, ColourLayout layout, std::int32_t threads);

}  // namespace imgseek
