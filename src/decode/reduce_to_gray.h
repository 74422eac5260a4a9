// Colour pixel buffers -> one 8-bit grey channel with the decoder's own luminance,
// (77 R + 150 G + 29 B) >> 8, so that a buffer and the same picture saved as a file and decoded
// give the same grey bytes. Alpha (or the padding byte of BGRX) is ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"
#include "base/rows_on_demand.h"
#include "decode/reduce_rows.h"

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

// ReduceToGray's image, its rows reduced when a stage first needs them (base/rows_on_demand.h)
// rather than in a pass of their own: the same bytes, row for row. Until a row is made ready it
// holds garbage. The colour pixels must outlive it.
class GrayRowsOnDemand final : public RowsOnDemand {
 public:
  // Throws std::bad_alloc.
  GrayRowsOnDemand(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, ColourLayout layout);
  ImageView View() const { return gray_.View(); }

 private:
  void MakeRows(std::int32_t first, std::int32_t end) noexcept override;

  Image gray_;
  const std::uint8_t* top_;
  std::ptrdiff_t stride_;
  GrayWeights weights_;
  ReduceRow4Fn row_;
};

}  // namespace imgseek
