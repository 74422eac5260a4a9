// Gradients, non-maximum suppression, double threshold and hysteresis on a smoothed image.
#pragma once

#include "edges/gray_image.h"

namespace imgseek {

// Makes `edges` a W x H image of the smoothed image's size, 255 on the traced edges and 0
// elsewhere. low and high are used as given (the caller orders them). Throws std::bad_alloc
// when working storage cannot be obtained; no buffer outlives the call.
void DetectEdges(const GrayImage& smoothed, GrayImage& edges, double low, double high);

}  // namespace imgseek
