/*
 * Runs the striped pipeline on an image that is already smoothed, so smoothing is switched off.
 */
#include "edges/detect_edges.h"

#include "edges/edge_pipeline.h"

namespace imgseek {

void DetectEdges(const GrayImage& smoothed, GrayImage& edges, double low, double high) {
  RunEdgePipeline(smoothed, /*smoothFirst=*/false, edges, low, high);
}

}  // namespace imgseek
