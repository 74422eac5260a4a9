// Every table's edge rows against the plain whole-image stages, row by row: widths below, at
// and above each vector step, random, tied and extreme pixels, thresholds that take every
// branch, and row buffers exactly as long as the image is wide.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/squared_thresholds.h"
#include "reference/compute_gradients.h"
#include "reference/smooth_gaussian.h"
#include "reference/suppress_non_maxima.h"
#include "support/gray_pixels.h"
#include "support/kernel_tables.h"

namespace imgseek::test {
namespace {

// Checks each row kernel on its own against the plain whole-image stage it must equal. PixelOf and
// Make build a repeatable image, the plain stage works on all of it, and ExactCopy hands the
// kernel single rows in blocks of their own. The gradient and classify tests take the pattern as
// already smoothed, and classify is fed the plain gradients, so a fault in one kernel cannot show
// up as a failure of another.
const int kWidths[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 16, 17,
                       18, 19, 24, 25, 26, 31, 32, 33, 34, 35, 47, 48, 49, 64, 100};

enum class Pattern { Random, Levels, Stripes, White };

// Advances the caller's seed once per pixel, also for patterns that ignore it. The unsigned
// arithmetic wraps by definition, so a failing case comes back identical on every run.
std::uint8_t PixelOf(Pattern p, int x, int y, std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  switch (p) {
    case Pattern::Random: return static_cast<std::uint8_t>(seed >> 24);
    // The top two bits give 0 to 3, hence only the grey levels 0, 85, 170 and 255.
    case Pattern::Levels:
      return static_cast<std::uint8_t>((seed >> 30) * 85);  // ties between neighbours
    case Pattern::Stripes: return ((x + y) % 2) ? 255 : 0;  // the largest gradients
    default: return 255;
  }
}

// The seed is taken by value and the pixels are filled row by row, so equal arguments give equal
// images.
GrayPixels Make(Pattern p, int w, int h, std::uint32_t seed) {
  GrayPixels image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels[static_cast<std::size_t>(y) * w + x] = PixelOf(p, x, y, seed);
  return image;
}

// A heap copy of exactly n entries, so that a read past its end reaches the sanitizer.
template <class T>
std::unique_ptr<T[]> ExactCopy(const T* from, std::size_t n) {
  std::unique_ptr<T[]> copy(new T[n]);
  for (std::size_t i = 0; i < n; ++i) copy[i] = from[i];
  return copy;
}

const Pattern kPatterns[] = {Pattern::Random, Pattern::Levels, Pattern::Stripes, Pattern::White};

// Both outputs start at 0xCD and all columns are compared, so a pixel that the plain stage leaves
// untouched must also be left untouched by the kernel, and one it writes near the sides must be
// written alike. This matters most for widths below 5, where the window is wider than the row.
TEST(EdgeRows, EveryTableSmoothsAsThePlainDefinition) {
  for (const EdgeRowKernels* kernels : EdgeRowKernelsHere()) {
    for (int w : kWidths) {
      for (Pattern p : kPatterns) {
        const int h = 7;
        const GrayPixels source = Make(p, w, h, static_cast<std::uint32_t>(w) * 13u + 1u);
        GrayPixels plain(w, h, 0xCD);
        SmoothGaussianPlain(source.View(), plain.pixels.data());
        // Rows y-2 to y+2 must exist: with h = 7, y runs from 2 to 4 and the window stays within
        // rows 0 to 6.
        for (int y = 2; y < h - 2; ++y) {
          std::unique_ptr<std::uint8_t[]> rows[5];
          const std::uint8_t* rowPointers[5];
          for (int i = 0; i < 5; ++i) {
            // One block per row: inside the whole image, a read past a row's end would land
            // unnoticed in the next row.
            rows[i] = ExactCopy(source.View().Row(y - 2 + i), static_cast<std::size_t>(w));
            rowPointers[i] = rows[i].get();
          }
          // Scratch for the kernel, left uninitialised: it must not count on zeros here.
          std::unique_ptr<std::uint16_t[]> sums(new std::uint16_t[static_cast<std::size_t>(w)]);
          std::vector<std::uint8_t> outRow(static_cast<std::size_t>(w), 0xCD);
          auto out = ExactCopy(outRow.data(), outRow.size());
          kernels->smooth(rowPointers, w, sums.get(), out.get());
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(plain.pixels[static_cast<std::size_t>(y) * w + x], out[x])
                << kernels->name << ": width " << w << ", pattern " << static_cast<int>(p)
                << ", at " << x << "," << y;
        }
      }
    }
  }
}

// Whole-image results, indexed y * w + x like the pixels, so the tests can cut out any row.
struct PlainGradients {
  std::vector<std::int16_t> gx, gy;
  std::vector<float> magnitude;
  std::vector<std::int32_t> squared;  // gx^2 + gy^2, zero on the ring
};

PlainGradients Gradients(const GrayPixels& smoothed) {
  const std::size_t n = smoothed.pixels.size();
  PlainGradients g{std::vector<std::int16_t>(n), std::vector<std::int16_t>(n),
                   std::vector<float>(n), std::vector<std::int32_t>(n)};
  ComputeGradients(smoothed.pixels.data(), smoothed.width, smoothed.height, g.gx.data(),
                   g.gy.data(), g.magnitude.data());
  // The 16-bit operands are promoted to int before the product, so 1020 * 1020 = 1,040,400 is not
  // cut short.
  for (std::size_t i = 0; i < n; ++i) g.squared[i] = g.gx[i] * g.gx[i] + g.gy[i] * g.gy[i];
  return g;
}

// Three rows leave row 1 as the only one with neighbours above and below, which is why the plain
// values are read at w + x.
TEST(EdgeRows, EveryTableHasThePlainGradients) {
  for (const EdgeRowKernels* kernels : EdgeRowKernelsHere()) {
    for (int w : kWidths) {
      // Widths 1 and 2 have no interior column, so there would be nothing to compare.
      if (w < 3) continue;
      for (Pattern p : kPatterns) {
        const GrayPixels smoothed = Make(p, w, 3, static_cast<std::uint32_t>(w) * 7u + 3u);
        const PlainGradients plain = Gradients(smoothed);
        auto up = ExactCopy(smoothed.View().Row(0), static_cast<std::size_t>(w));
        auto centre = ExactCopy(smoothed.View().Row(1), static_cast<std::size_t>(w));
        auto down = ExactCopy(smoothed.View().Row(2), static_cast<std::size_t>(w));
        std::unique_ptr<std::int16_t[]> gx(new std::int16_t[static_cast<std::size_t>(w)]);
        std::unique_ptr<std::int16_t[]> gy(new std::int16_t[static_cast<std::size_t>(w)]);
        std::unique_ptr<std::int32_t[]> squared(new std::int32_t[static_cast<std::size_t>(w)]);
        kernels->gradient(up.get(), centre.get(), down.get(), w, gx.get(), gy.get(), squared.get());
        // Columns 0 and w-1 have no neighbour on one side; the kernel's output there is not read,
        // as it may be uninitialised.
        for (int x = 1; x < w - 1; ++x) {
          SCOPED_TRACE(testing::Message() << kernels->name << ": width " << w << ", pattern "
                                          << static_cast<int>(p) << ", x " << x);
          ASSERT_EQ(plain.gx[static_cast<std::size_t>(w) + x], gx[x]);
          ASSERT_EQ(plain.gy[static_cast<std::size_t>(w) + x], gy[x]);
          ASSERT_EQ(plain.squared[static_cast<std::size_t>(w) + x], squared[x]);
        }
      }
    }
  }
}

TEST(EdgeRows, EveryTableClassifiesAsThePlainSuppression) {
  // Low and high in units of gradient magnitude. Strong means greater than high, weak only not
  // below low, so at {0, 0} a flat pixel passes low without being strong. {2000, 3000} lies beyond
  // any magnitude, since two gradients of 1020 give about 1442.5.
  const double thresholds[][2] = {{0, 0}, {20, 80}, {100, 400}, {300, 1000}, {2000, 3000}};
  for (const EdgeRowKernels* kernels : EdgeRowKernelsHere()) {
    for (int w : kWidths) {
      for (Pattern p : kPatterns) {
        const int h = 5;
        const GrayPixels smoothed = Make(p, w, h, static_cast<std::uint32_t>(w) * 5u + 11u);
        const PlainGradients g = Gradients(smoothed);
        for (const auto& t : thresholds) {
          std::vector<std::uint8_t> plain(smoothed.pixels.size(), EdgeNone);
          SuppressNonMaxima(g.gx.data(), g.gy.data(), g.magnitude.data(), w, h, t[0], t[1],
                            plain.data());
          // The ring rows are left out because classify needs the squares of the rows above and
          // below: at - n and at + n stay inside the image for y from 1 to 3.
          for (int y = 1; y < h - 1; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * w, n = static_cast<std::size_t>(w);
            auto gx = ExactCopy(g.gx.data() + at, n);
            auto gy = ExactCopy(g.gy.data() + at, n);
            auto above = ExactCopy(g.squared.data() + at - n, n);
            auto centre = ExactCopy(g.squared.data() + at, n);
            auto below = ExactCopy(g.squared.data() + at + n, n);
            // Uninitialised, yet compared from column 0 to w-1: the kernel has to write every
            // entry, side columns and widths 1 and 2 included.
            std::unique_ptr<std::uint8_t[]> classes(new std::uint8_t[n]),
                edges(new std::uint8_t[n]);
            std::vector<std::int32_t> seeds = {-1};  // appended to, never cleared
            // Deliberately not y * w, so the seeds must be built from the base passed in: column 7
            // of row 2 gives 2007.
            const std::int32_t rowStart = 1000 * y;
            kernels->classify(gx.get(), gy.get(), above.get(), centre.get(), below.get(), w,
                              MapThresholds(t[0], t[1]), classes.get(), edges.get(), rowStart,
                              seeds);
            std::vector<std::int32_t> strong = {-1};
            for (int x = 0; x < w; ++x) {
              SCOPED_TRACE(testing::Message() << kernels->name << ": width " << w << ", pattern "
                                              << static_cast<int>(p) << ", thresholds " << t[0]
                                              << "," << t[1] << ", at " << x << "," << y);
              const std::uint8_t want = plain[at + x];
              // The plain stage's single class is split over two outputs: weak pixels appear only
              // in classes, while strong ones appear as 255 in edges and as EdgeNone in classes.
              ASSERT_EQ(want == EdgeWeak ? EdgeWeak : EdgeNone, classes[x]);
              ASSERT_EQ(want == EdgeStrong ? 255 : 0, edges[x]);
              if (want == EdgeStrong) strong.push_back(rowStart + x);
            }
            // Comparing whole vectors also checks that the seeds run from left to right without
            // duplicates and that the earlier -1 survives.
            ASSERT_EQ(strong, seeds) << kernels->name << ": width " << w << ", row " << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace imgseek::test
