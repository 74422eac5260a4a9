/*
 * Runs gradients, suppression and tracing one after another over whole-image buffers, each stage
 * reading what the one before it filled.
 */
#include "edges/detect_edges.h"

#include <cstddef>
#include <vector>

#include "edges/compute_gradients.h"
#include "edges/suppress_non_maxima.h"
#include "edges/trace_hysteresis.h"

namespace imgseek {

void DetectEdgesPlain(const GrayImage& smoothed, GrayImage& edges, double low, double high) {
  const std::int32_t width = smoothed.width, height = smoothed.height;
  // Widened before multiplying: 50,000 x 50,000 = 2,500,000,000 would overflow a signed 32-bit
  // product.
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Created zero, so the outer ring stays zero gradient and EdgeNone; released in reverse order.
  std::vector<std::int16_t> gx(n), gy(n);
  std::vector<float> magnitude(n);
  ComputeGradients(smoothed.pixels.data(), width, height, gx.data(), gy.data(), magnitude.data());
  std::vector<std::uint8_t> classes(n);
  SuppressNonMaxima(gx.data(), gy.data(), magnitude.data(), width, height, low, high, classes.data());

  // The output is sized before the trace, which gets a bare pointer and cannot grow it.
  edges.width = width;
  edges.height = height;
  edges.pixels.resize(n);
  TraceHysteresis(width, height, classes.data(), edges.pixels.data());
}

}  // namespace imgseek
