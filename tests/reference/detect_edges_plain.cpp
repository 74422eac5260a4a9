#include "reference/detect_edges_plain.h"

#include <cstddef>
#include <vector>

#include "reference/compute_gradients.h"
#include "reference/suppress_non_maxima.h"
#include "reference/trace_hysteresis.h"

namespace imgseek {

void DetectEdgesPlain(const ImageView& smoothed, std::uint8_t* edges, double low, double high,
                      EdgeBorder border) {
  const std::int32_t width = smoothed.width, height = smoothed.height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Created zero, so with the zero border the outer ring stays zero gradient; the classes of the
  // ring stay EdgeNone either way. Released in reverse order.
  std::vector<std::int16_t> gx(n), gy(n);
  std::vector<float> magnitude(n);
  if (border == EdgeBorder::Replicate)
    ComputeGradientsClamped(smoothed.pixels, width, height, gx.data(), gy.data(), magnitude.data());
  else ComputeGradients(smoothed.pixels, width, height, gx.data(), gy.data(), magnitude.data());
  std::vector<std::uint8_t> classes(n);
  SuppressNonMaxima(gx.data(), gy.data(), magnitude.data(), width, height, low, high,
                    classes.data());

  TraceHysteresis(width, height, classes.data(), edges);
}

}  // namespace imgseek
