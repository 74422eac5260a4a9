// Sobel gradients, magnitudes, sectors and the double threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "edges/edge_class.h"
#include "edges/edge_sector.h"
#include "reference/compute_gradients.h"
#include "reference/suppress_non_maxima.h"

namespace imgseek::test {
namespace {

// Checks the first half of edge detection stage by stage: Sobel gradients and their magnitudes,
// the choice of sector, then non-maximum suppression with a low and a high threshold. The image
// tests send pixels through Compute, and two of them pass the resulting Gradients on to Classify.
// The suppression tests fill a Gradients by hand instead, which lets them put a magnitude exactly
// on a threshold or make two neighbours tie. Buffers are row-major with w * h entries, and the
// outermost ring is expected to stay zero in magnitude and class.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Entry y * w + x belongs to pixel (x, y). With weights 1, 2, 1 on 8-bit pixels a component stays
// within 4 * 255 = 1020 either way, so 16 bits are enough.
struct Gradients {
  std::vector<std::int16_t> gx, gy;
  std::vector<float> magnitude;
};

Gradients Compute(const std::vector<std::uint8_t>& image, int w, int h) {
  const std::size_t n = static_cast<std::size_t>(w) * h;
  // The vectors start at zero, so ring entries read as zero whether ComputeGradients writes them
  // or leaves them alone.
  Gradients g{std::vector<std::int16_t>(n), std::vector<std::int16_t>(n), std::vector<float>(n)};
  ComputeGradients(image.data(), w, h, g.gx.data(), g.gy.data(), g.magnitude.data());
  return g;
}

// w and h must be the size the gradients were built for: the class buffer is sized from the
// magnitudes, but SuppressNonMaxima is told w and h.
std::vector<std::uint8_t> Classify(const Gradients& g, int w, int h, double low, double high) {
  std::vector<std::uint8_t> classes(g.magnitude.size());
  SuppressNonMaxima(g.gx.data(), g.gy.data(), g.magnitude.data(), w, h, low, high, classes.data());
  return classes;
}

TEST(ComputeGradients, WorkedExamples) {
  struct Case {
    std::vector<std::uint8_t> image;  // 3 x 3
    int gx, gy;
    float magnitude;
  };
  // gx is the right column minus the left and gy the bottom row minus the top, weighted 1, 2, 1.
  // In the last case the columns give 1020 - 255 = 765 and the rows 255 - 1020 = -765, and 2 * 765
  // * 765 = 1170450.
  const Case cases[] = {
      {{10, 20, 40, 10, 20, 40, 10, 20, 40}, 120, 0, 120.0f},
      {{200, 200, 200, 0, 0, 0, 0, 0, 0}, 0, -800, 800.0f},
      {{0, 0, 0, 0, 99, 0, 0, 0, 0}, 0, 0, 0.0f},  // the centre takes no part
      {{0, 0, 255, 0, 0, 255, 0, 0, 255}, 1020, 0, 1020.0f},
      {{255, 255, 255, 0, 0, 255, 0, 0, 255}, 765, -765, std::sqrt(1170450.0f)},
  };
  for (const Case& c : cases) {
    const Gradients g = Compute(c.image, 3, 3);
    EXPECT_EQ(c.gx, g.gx[4]);
    EXPECT_EQ(c.gy, g.gy[4]);
    EXPECT_EQ(c.magnitude, g.magnitude[4]);
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(0.0f, g.magnitude[i]);
  }
}

TEST(DetectEdgesFirstHalf, WorkedExample8x7) {
  std::vector<std::uint8_t> image(56);
  // A 4 x 3 block of 100 on black. From (1,1) only pixel (2,2) is in reach, so gx = gy = 100 and
  // the magnitude is 141.4; at (2,2) both are 300, which gives 424.3.
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 5; ++x) image[y * 8 + x] = 100;
  const Gradients g = Compute(image, 8, 7);
  const double m[7][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                          {0, 141.4, 316.2, 400, 400, 316.2, 141.4, 0},
                          {0, 316.2, 424.3, 400, 400, 424.3, 316.2, 0},
                          {0, 400, 400, 0, 0, 400, 400, 0},
                          {0, 316.2, 424.3, 400, 400, 424.3, 316.2, 0},
                          {0, 141.4, 316.2, 400, 400, 316.2, 141.4, 0},
                          {0, 0, 0, 0, 0, 0, 0, 0}};
  const std::uint8_t classes[7][8] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 2, 2, 0, 0, 0},
                                      {0, 0, 2, 2, 2, 2, 0, 0}, {0, 2, 2, 0, 0, 2, 2, 0},
                                      {0, 0, 2, 2, 2, 2, 0, 0}, {0, 0, 0, 2, 2, 0, 0, 0},
                                      {0, 0, 0, 0, 0, 0, 0, 0}};
  // Every surviving pixel exceeds 200, so the map holds no weak class. (2,1) with 316.2 loses to
  // the 424.3 below it, while (3,1) and (3,2) tie at 400 and both stay.
  const std::vector<std::uint8_t> got = Classify(g, 8, 7, 50, 200);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_NEAR(m[y][x], g.magnitude[y * 8 + x], 0.05) << x << "," << y;
      EXPECT_EQ(classes[y][x], got[y * 8 + x]) << x << "," << y;
    }
}

// Reversing a gradient keeps its sector: equal signs give Diagonal, opposite signs AntiDiagonal.
// The cut between 41 and 42 per 100 brackets tan 22.5 degrees = 0.4142. A zero gradient has no
// direction but still needs one fixed answer.
TEST(ChooseSector, WorkedExamples) {
  struct Case {
    int gx, gy;
    EdgeSector sector;
  };
  const Case cases[] = {
      {100, 41, EdgeSector::Horizontal},    {100, 42, EdgeSector::Diagonal},
      {-100, 42, EdgeSector::AntiDiagonal}, {41, -100, EdgeSector::Vertical},
      {0, 7, EdgeSector::Vertical},         {7, 0, EdgeSector::Horizontal},
      {0, 0, EdgeSector::AntiDiagonal},     {-5, -5, EdgeSector::Diagonal},
      {5, -5, EdgeSector::AntiDiagonal},    {-1020, -1020, EdgeSector::Diagonal},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sector, ChooseSector(c.gx, c.gy)) << c.gx << "," << c.gy;
}

// The cases pin two strict comparisons: a pixel is skipped when m < low and strong when m > high.
// Both are false for NaN, so a NaN low skips nothing and a NaN high leaves the pixel weak.
TEST(SuppressNonMaxima, ComparisonBoundaries) {
  // 3 x 3 buffers: only the centre has a gradient (or none); its neighbours are the zero ring.
  struct Case {
    const char* what;
    int gx, gy;
    float m;
    double low, high;
    std::uint8_t want;
  };
  const float root2 = std::sqrt(2.0f);  // 1.41421354 < sqrt(2) in double
  const Case cases[] = {
      {"magnitude equal to low is a candidate", 3, 4, 5, 5, 10, EdgeWeak},
      {"magnitude below low is skipped", 3, 4, 5, 5.000001, 10, EdgeNone},
      {"magnitude equal to high is weak", 3, 4, 5, 1, 5, EdgeWeak},
      {"magnitude above high is strong", 3, 4, 5, 1, 4.999999, EdgeStrong},
      {"low = high = magnitude: weak", 3, 4, 5, 5, 5, EdgeWeak},
      {"low = high below magnitude: strong", 3, 4, 5, 4, 4, EdgeStrong},
      {"NaN low skips nothing", 3, 4, 5, kNaN, 3, EdgeStrong},
      {"NaN high makes no pixel strong", 3, 4, 5, 1, kNaN, EdgeWeak},
      {"NaN low and high: weak", 3, 4, 5, kNaN, kNaN, EdgeWeak},
      {"low compared in double: sqrt 2 in double exceeds sqrtf 2", 1, 1, root2, std::sqrt(2.0), 9,
       EdgeNone},
      {"low equal to the widened float passes", 1, 1, root2, static_cast<double>(root2), 9,
       EdgeWeak},
      {"high compared in double: just below the widened float", 1, 1, root2, 0,
       static_cast<double>(root2) - 1e-12, EdgeStrong},
      {"low 0: no gradient passes and beats zero neighbours", 0, 0, 0, 0, 1, EdgeWeak},
      {"negative low and high: no gradient is strong", 0, 0, 0, -2, -1, EdgeStrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gradients g{std::vector<std::int16_t>(9), std::vector<std::int16_t>(9), std::vector<float>(9)};
    g.gx[4] = static_cast<std::int16_t>(c.gx);
    g.gy[4] = static_cast<std::int16_t>(c.gy);
    // Set directly, not derived from gx and gy, so that it is the exact float the thresholds meet.
    g.magnitude[4] = c.m;
    const std::vector<std::uint8_t> got = Classify(g, 3, 3, c.low, c.high);
    EXPECT_EQ(c.want, got[4]);
    // The ring stays EdgeNone even with thresholds -2 and -1, where a zero magnitude in the centre
    // is strong.
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(EdgeNone, got[i]);
  }
}

TEST(SuppressNonMaxima, EqualNeighboursAlongTheGradientBothSurvive) {
  // Two pixels of a horizontal gradient side by side with equal magnitude; the third is lower.
  Gradients g{std::vector<std::int16_t>(15), std::vector<std::int16_t>(15), std::vector<float>(15)};
  // Row 1 of the 5 x 3 buffer starts at index 5. Pixel 3 with 99 loses to the 100 on its left; the
  // two 100s lie between 10 and 200, hence class 1.
  for (int x = 1; x <= 3; ++x) g.gx[5 + x] = 100;
  g.magnitude[6] = 100, g.magnitude[7] = 100, g.magnitude[8] = 99;
  const std::vector<std::uint8_t> got = Classify(g, 5, 3, 10, 200);
  EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 1, 0, 0}),
            std::vector<std::uint8_t>(got.begin() + 5, got.begin() + 10));
}

TEST(DetectEdgesFirstHalf, ImagesBelowThreePixelsGetNothing) {
  const int sizes[][2] = {{0, 0}, {2, 9}, {9, 2}, {1, 1}, {2, 2}};
  for (const auto& s : sizes) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(s[0]) * s[1]);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 37);
    const Gradients g = Compute(image, s[0], s[1]);
    // With both thresholds at -1 even a zero magnitude is strong, so a pixel taken for interior
    // would show as a nonzero class.
    const std::vector<std::uint8_t> got = Classify(g, s[0], s[1], -1, -1);
    EXPECT_EQ(std::vector<std::uint8_t>(image.size(), 0), got) << s[0] << "x" << s[1];
  }
}

}  // namespace
}  // namespace imgseek::test
