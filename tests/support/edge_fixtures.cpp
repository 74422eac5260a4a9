/*
 * Fills a packed buffer from a formula chosen by kind; the random kinds draw from one seeded
 * generator, so equal arguments give equal bytes.
 */
#include "support/edge_fixtures.h"

#include <cstddef>
#include <random>

namespace imgseek::test {

std::vector<std::uint8_t> Pattern(int kind, int w, int h, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t& v = p[static_cast<std::size_t>(y) * w + x];
      switch (kind) {
        case 0: v = static_cast<std::uint8_t>(rng()); break;
        // Gives 0, 120 or 240: at (7, 4), 2 + 1 = 3 and 3 % 3 = 0.
        case 1: v = ((x / 3 + y / 4) % 3) * 120; break;
        case 2: v = static_cast<std::uint8_t>((x * 7 + y * 3) & 255); break;
        case 3: v = ((x + y) & 1) ? 255 : 0; break;
        case 4: v = static_cast<std::uint8_t>(100 + (rng() % 3)); break;
        default:
          v = static_cast<std::uint8_t>(x * x / 5 + y * 11 + ((rng() % 16) == 0 ? 90 : 0));
          break;
      }
    }
  return p;
}

}  // namespace imgseek::test
