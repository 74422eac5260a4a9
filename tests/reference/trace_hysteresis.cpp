/*
 * Works in two phases: a scan seeds a stack with the interior strong pixels, then the stack is
 * emptied while weak neighbours are added to it. The class map doubles as the visited record, so
 * no separate one is needed.
 */
#include "reference/trace_hysteresis.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "edges/edge_class.h"

namespace imgseek {
namespace {

// 32-bit coordinates: the decoder delivers up to 2^24 pixels a side, beyond any 16-bit entry.
struct EdgePoint {
  std::int32_t x, y;
};

// Neighbour order: east, then clockwise (y grows downwards).
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

}  // namespace

void TraceHysteresis(std::int32_t width, std::int32_t height, std::uint8_t* classes,
                     std::uint8_t* edges) {
  const std::ptrdiff_t w = width;
  if (width > 0 && height > 0) std::memset(edges, 0, static_cast<std::size_t>(w) * height);
  std::vector<EdgePoint> stack;
  stack.reserve(1000);

  for (std::int32_t y = 1; y < height - 1; ++y) {
    for (std::int32_t x = 1; x < width - 1; ++x) {
      const std::ptrdiff_t i = y * w + x;
      if (classes[i] != EdgeStrong) continue;
      stack.push_back({x, y});
      edges[i] = 255;
      // Cleared once taken; after this scan no interior strong pixel remains, so the trace below
      // need only look for weak ones.
      classes[i] = EdgeNone;
    }
  }

  while (!stack.empty()) {
    const EdgePoint p = stack.back();
    stack.pop_back();
    for (int k = 0; k < 8; ++k) {
      const std::int32_t nx = p.x + kDx[k], ny = p.y + kDy[k];
      // Keeping to the interior also keeps the index within the arrays, as a taken pixel's
      // neighbours are at most one step outside it.
      if (nx <= 0 || nx >= width - 1 || ny <= 0 || ny >= height - 1) continue;
      const std::ptrdiff_t i = ny * w + nx;
      if (classes[i] != EdgeWeak) continue;
      // Cleared before the push, so a pixel reachable from several neighbours enters the stack
      // just once.
      classes[i] = EdgeNone;
      edges[i] = 255;
      stack.push_back({nx, ny});
    }
  }
}

}  // namespace imgseek
