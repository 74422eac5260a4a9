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

// How the image is read beyond its outermost pixels.
//   Zero: the smoothed image has a two-pixel frame of zeros and the gradients of the outermost
//     ring are zero, so a bright image gets strong gradients along the inside of its border.
//   Replicate: the image is extended by its outermost pixels, for smoothing (every pixel is
//     smoothed, coordinates clamped) and for the gradients (defined at every pixel, coordinates
//     clamped into the smoothed image), so suppression next to the ring compares with the ring's
//     real magnitudes and a uniform image has no gradient at all.
// In both the outermost ring itself is never an edge.
enum class EdgeBorder { Zero, Replicate };

// Edge image of `input` (255 on edges, 0 elsewhere) into `target`: stride x H bytes are
// written. With smoothFirst the input is the source and is smoothed row by row on the way;
// otherwise it is the smoothed image itself (then the border changes only the ring's
// gradients). `threads` > 0 sets the team for this call, 0 (or less) takes
// omp_get_max_threads(); either is capped so that every thread has enough pixels, and the bytes
// are the same for every team. Byte for byte what the plain whole-image stages give. Throws
// std::bad_alloc when working storage cannot be had; no exception leaves the parallel region.
void RunEdgePipeline(const ImageView& input, bool smoothFirst, const EdgeTarget& target, double low,
                     double high, EdgeBorder border = EdgeBorder::Zero, int threads = 0);

}  // namespace imgseek
