// The fast edge pipeline: one parallel region in which each thread takes a stripe of rows,
// computes its gradients and classes row by row in small rings, and traces its own stripe;
// the caller's thread then continues the trace across the stripe borders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"

namespace imgseek {

// Where the edge rows go: `stride` bytes a row (at least W; the bytes past W are set to 0), top
// row first, or bottom row first as in a BMP file.
struct EdgeTarget {
  std::uint8_t* pixels;
  std::size_t stride;
  bool bottomUp;
};

// Edge image of `input` (255 on edges, 0 elsewhere) into `target`: stride x H bytes are
// written. With smoothFirst the input is the source and is smoothed row by row on the way (the
// two-pixel frame of the smoothed image is zero); otherwise it is the smoothed image itself.
// Byte for byte what the plain whole-image stages give. Throws std::bad_alloc when working
// storage cannot be had; no exception leaves the parallel region.
void RunEdgePipeline(const ImageView& input, bool smoothFirst, const EdgeTarget& target, double low,
                     double high);

}  // namespace imgseek
