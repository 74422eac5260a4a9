// Gradients, non-maximum suppression, double threshold and hysteresis on a smoothed image.
#pragma once

#include <cstdint>

#include "base/image.h"
#include "edges/edge_pipeline.h"

namespace imgseek {

// Fills `edges` (W x H bytes, packed, the smoothed image's size) with 255 on the traced edges
// and 0 elsewhere, straightforwardly: whole-image gx, gy and magnitude buffers (ComputeGradients
// with the zero border, leaving the outer ring zero; ComputeGradientsClamped with the replicated
// one), the class map (SuppressNonMaxima, which reads the ring only as neighbours) and one trace
// (TraceHysteresis). low and high are used as given (the caller orders them). The reference for
// the shipped edge pipeline.
void DetectEdgesPlain(const ImageView& smoothed, std::uint8_t* edges, double low, double high,
                      EdgeBorder border = EdgeBorder::Zero);

}  // namespace imgseek
