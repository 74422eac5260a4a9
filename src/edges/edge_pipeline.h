// The fast edge pipeline: one parallel region in which each thread takes a stripe of rows,
// computes its gradients and classes row by row in small rings, and traces its own stripe;
// the caller's thread then continues the trace across the stripe borders.
#pragma once

#include "edges/gray_image.h"

namespace imgseek {

// Edge image of `input` (255 on edges, 0 elsewhere) into `edges`, made W x H. With smoothFirst
// the input is the source and is smoothed row by row on the way (as SmoothGaussian would into
// a zero image); otherwise it is the smoothed image itself. Byte for byte what the plain
// SmoothGaussian + DetectEdges give. Throws std::bad_alloc when working storage cannot be had;
// no exception leaves the parallel region.
void RunEdgePipeline(const GrayImage& input, bool smoothFirst, GrayImage& edges, double low, double high);

}  // namespace imgseek
