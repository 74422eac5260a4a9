// The edge pipeline with the replicated border against the plain clamped stages, byte for byte,
// over sizes, patterns, thresholds, thread counts and memory layouts; and what the border is for:
// a uniform image has no edge.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "edges/edge_pipeline.h"
#include "reference/detect_edges_plain.h"
#include "reference/smooth_gaussian.h"
#include "support/edge_fixtures.h"
#include "support/gray_pixels.h"

namespace imgseek::test {
namespace {

// The plain stages: clamped smoothing (when smoothFirst), clamped gradients, suppression, trace.
GrayPixels ReferenceEdges(const GrayPixels& input, bool smoothFirst, Thresholds t) {
  GrayPixels smoothed = input;
  if (smoothFirst) SmoothGaussianClampedPlain(input.View(), smoothed.pixels.data());
  GrayPixels edges(input.width, input.height);
  DetectEdgesPlain(smoothed.View(), edges.pixels.data(), t.low, t.high, EdgeBorder::Replicate);
  return edges;
}

// The shipped pipeline's edges, packed top-down, into a target that starts as garbage.
GrayPixels PipelineEdges(const ImageView& input, bool smoothFirst, Thresholds t, EdgeBorder border,
                         int threads = 0) {
  GrayPixels edges(input.width, input.height, 0xCD);
  const EdgeTarget target{edges.pixels.data(), static_cast<std::size_t>(input.width), false};
  RunEdgePipeline(input, smoothFirst, target, t.low, t.high, border, threads);
  return edges;
}

void ExpectSameAsReference(const GrayPixels& input, const std::string& what, int threads = 0) {
  for (const Thresholds& t : kThresholds)
    for (bool smoothFirst : {false, true})
      ASSERT_EQ(ReferenceEdges(input, smoothFirst, t).pixels,
                PipelineEdges(input.View(), smoothFirst, t, EdgeBorder::Replicate, threads).pixels)
          << what << (smoothFirst ? " fused" : " smoothed") << " thresholds " << t.low << ","
          << t.high << " threads " << threads;
}

std::string Describe(int w, int h, int kind) {
  return std::to_string(w) + "x" + std::to_string(h) + " kind " + std::to_string(kind);
}

TEST(EdgeBorderReplicateReference, ClampedSmoothingEqualsThePlainOneInside) {
  // The clamped reference and the zero-frame one are written independently; away from the
  // two-pixel frame they read the same pixels.
  for (const auto& s : {std::vector<int>{5, 5}, {6, 9}, {23, 31}, {70, 12}})
    for (int kind = 0; kind < kPatternKinds; ++kind) {
      const int w = s[0], h = s[1];
      const GrayPixels source(Pattern(kind, w, h, w * 7 + kind), w, h);
      GrayPixels plain(w, h), clamped(w, h);
      SmoothGaussianPlain(source.View(), plain.pixels.data());
      SmoothGaussianClampedPlain(source.View(), clamped.pixels.data());
      for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
          ASSERT_EQ(plain.pixels[y * w + x], clamped.pixels[y * w + x])
              << Describe(w, h, kind) << " at " << x << "," << y;
    }
}

TEST(EdgeBorderReplicate, AllTinySizes) {
  const ThreadCount one(1);  // thousands of regions: see the fast path's size sweeps
  for (int w = 0; w <= 8; ++w)
    for (int h = 0; h <= 8; ++h)
      for (int kind = 0; kind < kPatternKinds; ++kind)
        ExpectSameAsReference(GrayPixels(Pattern(kind, w, h, w * 31 + h), w, h),
                              Describe(w, h, kind));
}

TEST(EdgeBorderReplicate, OddAndWideSizes) {
  const ThreadCount one(1);
  const int sizes[][2] = {{9, 9},   {17, 5},  {23, 31},  {33, 12},  {64, 48}, {65, 47},
                          {100, 3}, {3, 100}, {257, 19}, {1031, 7}, {9, 301}, {40000, 8}};
  for (const auto& s : sizes)
    for (int kind = 0; kind < kPatternKinds; ++kind)
      ExpectSameAsReference(GrayPixels(Pattern(kind, s[0], s[1], s[0] + kind), s[0], s[1]),
                            Describe(s[0], s[1], kind));
}

TEST(EdgeBorderReplicate, SameBytesForEveryThreadCount) {
  // Long edges across many stripe borders (2.1 million pixels allow 63 stripes), from the team
  // size of the OpenMP setting and from the per-call argument; the zero border likewise keeps
  // its bytes under the argument.
  const int w = 1100, h = 1900;
  const GrayPixels source(Pattern(5, w, h, 9), w, h);
  const Thresholds t{5, 40};
  const GrayPixels expected = ReferenceEdges(source, true, t);
  GrayPixels zeroSmoothed(w, h);
  SmoothGaussianPlain(source.View(), zeroSmoothed.pixels.data());
  GrayPixels zeroExpected(w, h);
  DetectEdgesPlain(zeroSmoothed.View(), zeroExpected.pixels.data(), t.low, t.high);
  for (int setting : {1, 7, 64}) {
    const ThreadCount count(setting);
    for (int threads : {0, 1, 3, 8}) {
      EXPECT_EQ(expected.pixels,
                PipelineEdges(source.View(), true, t, EdgeBorder::Replicate, threads).pixels)
          << "setting " << setting << " argument " << threads;
      EXPECT_EQ(zeroExpected.pixels,
                PipelineEdges(source.View(), true, t, EdgeBorder::Zero, threads).pixels)
          << "zero border, setting " << setting << " argument " << threads;
    }
  }
}

TEST(EdgeBorderReplicate, ThreadArgumentOverEveryPatternAndThreshold) {
  // 401 x 700 = 280,700 pixels: up to 8 stripes, so the first and last stripes hold the ring.
  const ThreadCount one(1);
  const int w = 401, h = 700;
  for (int kind = 0; kind < kPatternKinds; ++kind)
    for (int threads : {1, 3, 8})
      ExpectSameAsReference(GrayPixels(Pattern(kind, w, h, kind + 1), w, h), Describe(w, h, kind),
                            threads);
}

TEST(EdgeBorderReplicate, StridedInputAndBottomUpPaddedTarget) {
  // The input as a region of a larger picture (rows 11 bytes apart beyond its width, read
  // bottom-up through a negative stride too), into a bottom-up target with padding.
  const ThreadCount one(1);
  const int sizes[][2] = {{1, 1}, {3, 3}, {4, 6}, {5, 5}, {7, 4}, {13, 11}, {66, 40}};
  for (const auto& s : sizes)
    for (int kind : {0, 2, 5})
      for (bool negative : {false, true}) {
        const int w = s[0], h = s[1], outerW = w + 11;
        const GrayPixels outer(Pattern(kind, outerW, h + 2, kind + w), outerW, h + 2);
        GrayPixels packed(w, h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            packed.pixels[y * w + x] = outer.pixels[(y + 1) * outerW + x + 5];
        ImageView view = outer.View().Crop(5, 1, w, h);
        std::vector<std::uint8_t> flipped;
        if (negative) {  // the same pixels, rows stored bottom-up
          flipped.resize(static_cast<std::size_t>(outerW) * h);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < outerW; ++x)
              flipped[(h - 1 - y) * outerW + x] = outer.pixels[(y + 1) * outerW + x];
          view = ImageView{flipped.data() + (h - 1) * outerW + 5, w, h, -outerW};
        }
        const std::size_t stride = static_cast<std::size_t>(w) + 3;
        for (const Thresholds& t : kThresholds)
          for (bool smoothFirst : {false, true}) {
            std::vector<std::uint8_t> target(stride * h, 0xCD);
            RunEdgePipeline(view, smoothFirst, EdgeTarget{target.data(), stride, true}, t.low,
                            t.high, EdgeBorder::Replicate);
            const GrayPixels expected = ReferenceEdges(packed, smoothFirst, t);
            for (int y = 0; y < h; ++y) {
              const std::uint8_t* row = target.data() + (h - 1 - y) * stride;
              const auto expectedRow = expected.pixels.begin() + y * w;
              ASSERT_EQ(std::vector<std::uint8_t>(expectedRow, expectedRow + w),
                        std::vector<std::uint8_t>(row, row + w))
                  << Describe(w, h, kind) << " row " << y << (negative ? " negative stride" : "");
              ASSERT_EQ(std::vector<std::uint8_t>(3, 0),
                        std::vector<std::uint8_t>(row + w, row + stride));
            }
          }
      }
}

TEST(EdgeBorderReplicate, UniformImageHasNoEdge) {
  // No gradient anywhere, so no pixel exceeds a high threshold that is not negative (below zero
  // every interior pixel would be strong, with either border). The zero border, by contrast,
  // sees a step at the frame of a bright image.
  const ThreadCount one(1);
  const int sizes[][2] = {{1, 1}, {3, 3},   {4, 4},    {5, 5},    {7, 3},
                          {3, 9}, {64, 48}, {257, 19}, {401, 700}};
  for (int grey : {0, 1, 100, 254, 255})
    for (const auto& s : sizes) {
      const GrayPixels uniform(s[0], s[1], static_cast<std::uint8_t>(grey));
      const GrayPixels none(s[0], s[1]);
      for (const Thresholds& t : kThresholds) {
        if (t.high < 0) continue;
        for (bool smoothFirst : {false, true})
          for (int threads : {0, 3})
            ASSERT_EQ(none.pixels,
                      PipelineEdges(uniform.View(), smoothFirst, t, EdgeBorder::Replicate, threads)
                          .pixels)
                << "grey " << grey << " " << s[0] << "x" << s[1] << " thresholds " << t.low << ","
                << t.high << (smoothFirst ? " fused" : " smoothed");
      }
    }
  const GrayPixels bright(64, 48, 200);
  EXPECT_NE(GrayPixels(64, 48).pixels,
            PipelineEdges(bright.View(), true, {20, 60}, EdgeBorder::Zero).pixels);
}

}  // namespace
}  // namespace imgseek::test
