// Gradients, non-maximum suppression, double threshold and hysteresis on a smoothed image.
#pragma once

#include "edges/gray_image.h"

namespace imgseek {

// Makes `edges` a W x H image of the smoothed image's size, 255 on the traced edges and 0
// elsewhere. low and high are used as given (the caller orders them). Throws std::bad_alloc
// when working storage cannot be obtained; no buffer outlives the call. Striped rows in one
// parallel region, exact on squared gradients.
void DetectEdges(const GrayImage& smoothed, GrayImage& edges, double low, double high);

// The same, straightforwardly: whole-image gx, gy and magnitude buffers (ComputeGradients), the
// class map (SuppressNonMaxima) and one trace (TraceHysteresis). The reference for the fast path.
void DetectEdgesPlain(const GrayImage& smoothed, GrayImage& edges, double low, double high);

}  // namespace imgseek
