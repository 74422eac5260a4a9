/*
 * Rounds a template's scaled side to whole pixels and resamples one tightly packed 8-bit plane,
 * while the resizer's working blocks pass through two C-linkage functions defined here.
 */
#include "match/resize/resize_plane.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <new>

// Returns null instead of throwing, so no C++ exception has to cross the resizer's C code.
extern "C" void* imgseek_resize_malloc(std::size_t size) {
  return ::operator new(size, std::nothrow);
}
extern "C" void imgseek_resize_free(void* block) { ::operator delete(block); }

namespace imgseek {

std::int32_t ScaledSide(std::int32_t side, double factor) {
  // Side 3 at 0.1 floors 0.8 to 0, raised to 1.
  const double scaled = std::floor(static_cast<double>(side) * factor + 0.5);
  return static_cast<std::int32_t>(std::max(1.0, scaled));
}

bool ResizePlane(const std::uint8_t* in, std::int32_t w, std::int32_t h, std::int32_t ow,
                 std::int32_t oh, std::vector<std::uint8_t>& out) {
  out.resize(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh));
  if (ow == w && oh == h) {
    std::copy(in, in + out.size(), out.begin());
    return true;
  }
  return stbir_resize_uint8(in, w, h, w, out.data(), ow, oh, ow, 1) != 0;
}

}  // namespace imgseek
