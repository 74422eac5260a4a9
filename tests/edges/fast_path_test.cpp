// The fast edge path against the plain definitions, byte for byte, and the exact integer
// shortcuts it rests on.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "edges/canny_bmp.h"
#include "edges/edge_pipeline.h"
#include "edges/edge_rows.h"
#include "edges/edge_sector.h"
#include "edges/encode_gray_bmp.h"
#include "edges/squared_thresholds.h"
#include "imgseek.h"
#include "reference/detect_edges_plain.h"
#include "reference/smooth_gaussian.h"
#include "support/edge_fixtures.h"
#include "support/gray_pixels.h"

namespace imgseek::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ExactShortcuts, SingleSquareRootIsStrictlyIncreasingOnIntegerSquares) {
  float previous = -1.0f;
  for (std::int32_t s = 0; s <= kMaxSquaredGradient; ++s) {
    const float m = std::sqrt(static_cast<float>(s));
    ASSERT_LT(previous, m) << s;
    previous = m;
  }
}

TEST(ExactShortcuts, SinglePrecisionQuotientBy289IsTheFloor) {
  for (std::int32_t s = 0; s <= 289 * 255; ++s) ASSERT_EQ(s / 289, DivideBy289(s)) << s;
}

TEST(ExactShortcuts, ThresholdsMapToSquares) {
  const float root2 = std::sqrt(2.0f);
  const double cases[] = {0.0,
                          -1.0,
                          -kInf,
                          kInf,
                          kNaN,
                          5.0,
                          4.999999,
                          50.0,
                          100.5,
                          std::sqrt(2.0),
                          static_cast<double>(root2),
                          1442.4,
                          1442.5,
                          1e9,
                          1e-300};
  for (double low : cases) {
    SCOPED_TRACE(low);
    const SquaredThresholds t = MapThresholds(low, low);
    for (std::int32_t s = 0; s <= kMaxSquaredGradient; ++s) {
      const double m = static_cast<double>(std::sqrt(static_cast<float>(s)));
      ASSERT_EQ(!(low > m), s >= t.lowSquared) << s;
      ASSERT_EQ(m > low, s >= t.highSquared) << s;
    }
  }
}

TEST(ExactShortcuts, FixedPointSectorTestMatchesTheDoubleProducts) {
  for (std::int32_t a = 0; a <= 1020; ++a)
    for (std::int32_t b = 0; b <= 1020; ++b)
      ASSERT_EQ(a > kSectorSlope * b, SteeperThanSector(a, b)) << a << "," << b;
}

// The size sweeps run on one thread: thousands of parallel regions on a loaded machine would
// cost minutes, and the stripe borders have tests of their own below.

GrayPixels Image(const std::vector<std::uint8_t>& p, int w, int h) { return GrayPixels(p, w, h); }

// The plain stages' edges of an image taken as already smoothed.
GrayPixels PlainEdges(const GrayPixels& smoothed, double low, double high) {
  GrayPixels edges(smoothed.width, smoothed.height);
  DetectEdgesPlain(smoothed.View(), edges.pixels.data(), low, high);
  return edges;
}

// The shipped pipeline's edges, packed top-down.
GrayPixels PipelineEdges(const GrayPixels& input, bool smoothFirst, double low, double high) {
  GrayPixels edges(input.width, input.height, 0xCD);
  RunEdgePipeline(input.View(), smoothFirst,
                  EdgeTarget{edges.pixels.data(), static_cast<std::size_t>(input.width), false},
                  low, high);
  return edges;
}

void ExpectSameAsPlain(const GrayPixels& source, const char* what) {
  GrayPixels plainSmooth(source.width, source.height), fastSmooth(source.width, source.height);
  SmoothGaussianPlain(source.View(), plainSmooth.pixels.data());
  SmoothGaussian(source.View(), fastSmooth.pixels.data());
  ASSERT_EQ(plainSmooth.pixels, fastSmooth.pixels) << what << " smoothing";
  for (const Thresholds& t : kThresholds) {
    // The source itself as a smoothed image, then the smoothing fused in.
    ASSERT_EQ(PlainEdges(source, t.low, t.high).pixels,
              PipelineEdges(source, false, t.low, t.high).pixels)
        << what << " edges " << t.low << "," << t.high;
    ASSERT_EQ(PlainEdges(plainSmooth, t.low, t.high).pixels,
              PipelineEdges(source, true, t.low, t.high).pixels)
        << what << " fused " << t.low << "," << t.high;
  }
}

TEST(FastEdgePath, AllTinySizes) {
  const ThreadCount one(1);
  for (int w = 0; w <= 8; ++w)
    for (int h = 0; h <= 8; ++h)
      for (int kind = 0; kind < 6; ++kind) {
        const std::string what =
            std::to_string(w) + "x" + std::to_string(h) + " kind " + std::to_string(kind);
        ExpectSameAsPlain(Image(Pattern(kind, w, h, w * 31 + h), w, h), what.c_str());
      }
}

TEST(FastEdgePath, OddAndWideSizes) {
  const ThreadCount one(1);
  const int sizes[][2] = {{9, 9},   {17, 5},  {23, 31},  {33, 12},  {64, 48}, {65, 47},
                          {100, 3}, {3, 100}, {257, 19}, {1031, 7}, {9, 301}, {40000, 8}};
  for (const auto& s : sizes)
    for (int kind = 0; kind < 6; ++kind) {
      const std::string what =
          std::to_string(s[0]) + "x" + std::to_string(s[1]) + " kind " + std::to_string(kind);
      ExpectSameAsPlain(Image(Pattern(kind, s[0], s[1], s[0] + kind), s[0], s[1]), what.c_str());
    }
}

TEST(FastEdgePath, SameBytesForEveryThreadCount) {
  // Long edges that cross many stripe borders, traced from one thread and from many (a thread
  // gets at least 32K pixels, so 2.1 million pixels allow 63 stripes).
  const int w = 1100, h = 1900;
  const GrayPixels source = Image(Pattern(5, w, h, 9), w, h);
  GrayPixels smoothed(w, h);
  SmoothGaussianPlain(source.View(), smoothed.pixels.data());
  const GrayPixels plain = PlainEdges(smoothed, 5, 40);
  for (int threads : {1, 2, 3, 7, 16, 64}) {
    const ThreadCount count(threads);
    EXPECT_EQ(plain.pixels, PipelineEdges(source, true, 5, 40).pixels) << threads << " threads";
  }
}

TEST(FastEdgePath, SpiralCrossingEveryStripe) {
  // One weak path that zigzags down and up through all stripes, strong only at its far end: the
  // border walk has to carry it back and forth.
  const int w = 600, h = 900;  // 540K pixels: up to 16 stripes
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h, 0);
  for (int y = 2; y < h - 2; ++y) p[y * w + 5] = p[y * w + 30] = 40;  // two long ridges
  for (int x = 5; x <= 30; ++x) p[(h - 3) * w + x] = 40;              // joined at the bottom
  p[2 * w + 30] = 250;                                                // the strong end
  const GrayPixels smoothed = Image(p, w, h);
  const GrayPixels plain = PlainEdges(smoothed, 10, 500);
  int rowsWithEdges = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (plain.pixels[y * w + x] == 255) {
        ++rowsWithEdges;
        break;
      }
  ASSERT_GT(rowsWithEdges, h - 10) << "the path is traced through every stripe";
  for (int threads : {1, 4, 16}) {
    const ThreadCount count(threads);
    EXPECT_EQ(plain.pixels, PipelineEdges(smoothed, false, 10, 500).pixels)
        << threads << " threads";
  }
}

// The plain flow: smoothed image, edge image, encoder.
std::vector<unsigned char> PlainBmp(const GrayPixels& source, double t1, double t2) {
  GrayPixels smoothed(source.width, source.height);
  SmoothGaussianPlain(source.View(), smoothed.pixels.data());
  const GrayPixels edges = PlainEdges(smoothed, t2 < t1 ? t2 : t1, t1 < t2 ? t2 : t1);
  std::int32_t length = 0;
  unsigned char* file = EncodeGrayBmp(edges.View(), &length);
  std::vector<unsigned char> bytes(file, file + length);
  FreeMemory(file);
  return bytes;
}

TEST(FastEdgePath, BmpWrittenInPlaceMatchesThePlainFlow) {
  // Widths on every side of a multiple of 4 (the BMP padding), several thread counts (the last
  // size is large enough for 8 stripes).
  const int sizes[][2] = {{1, 1}, {3, 3},   {5, 6},   {6, 5},    {7, 9},
                          {8, 8}, {13, 11}, {66, 40}, {101, 77}, {401, 700}};
  for (int threads : {1, 3, 8}) {
    const ThreadCount count(threads);
    for (const auto& s : sizes)
      for (int kind : {0, 2, 5})
        for (const Thresholds& t : kThresholds) {
          const GrayPixels source = Image(Pattern(kind, s[0], s[1], kind + 1), s[0], s[1]);
          std::int32_t length = -1;
          unsigned char* file = EdgeMapBmp(source.View(), t.low, t.high, &length);
          ASSERT_NE(nullptr, file);
          const std::vector<unsigned char> fast(file, file + length);
          FreeMemory(file);
          ASSERT_EQ(PlainBmp(source, t.low, t.high), fast)
              << s[0] << "x" << s[1] << " kind " << kind << " thresholds " << t.low << "," << t.high
              << " threads " << threads;
        }
  }
}

}  // namespace
}  // namespace imgseek::test
