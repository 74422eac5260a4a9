// The summed squares of the colour and masked split (fft_split_mode_scan.h) against their
// definitions: each form's entries correlated with the largest admitted 0/1 mask on the largest
// tile, for the largest magnitudes (planes of 0 and of 0/255 checkerboards, so every centred
// square is 128^2 or 127^2), within the bound of centred pixels, and on the window sums' own
// split within theirs; the scaled rounding that adds the high part; and where the whole form is
// taken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "match/fft/fft_correlation.h"
#include "match/fft/fft_split_correlation.h"
#include "match/fft/fft_split_mode_scan.h"
#include "match/fft/fft_split_plan.h"

namespace imgseek {
namespace {

// The entry of `part` at (x, y), from its definition.
std::int64_t Entry(const std::vector<std::vector<std::uint8_t>>& planes, int W, int x, int y,
                   FftSplitSquares part) {
  std::int64_t q = 0;
  for (const auto& plane : planes) {
    const std::int64_t d = plane[static_cast<std::size_t>(y) * W + x] - 128;
    q += d * d;
  }
  const std::int64_t channels = static_cast<std::int64_t>(planes.size());
  if (part == FftSplitSquares::kWhole)
    return q - FftSplitWholeOffset(static_cast<std::int32_t>(channels));
  if (part == FftSplitSquares::kHigh) return q / 128 - kFftSplitHighOffset;
  return q % 128 - kFftSplitLowOffset;
}

TEST(FftSplitSquares, TheLargestMaskOnTheLargestTileStaysWithinTheBound) {
  const int nx = 1024, ny = 512, w = 513, h = 257, W = 1536, H = 512;
  const double bound = FftErrorBound(nx, ny, static_cast<std::int64_t>(w) * h, kFftCentre);
  ASSERT_LE(bound, kFftMaxError);
  const std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 1);
  const FftSplitShape shape = MakeFftSplitShape(nx, ny);
  FftSplitWorkspace ws(shape);
  FftSubSpectrum spectrum;
  MakeFftSubSpectrum(shape, mask.data(), w, w, h, ws, spectrum, 0);
  // The whole form of one plane, and both parts of three (the whole of three is 1.5 times
  // beyond the bound here, so the scan never takes it on this tile).
  const std::pair<int, FftSplitSquares> forms[] = {
      {1, FftSplitSquares::kWhole}, {3, FftSplitSquares::kHigh}, {3, FftSplitSquares::kLow}};
  for (int fill = 0; fill < 2; ++fill) {
    for (const auto& [channels, part] : forms) {
      std::vector<std::vector<std::uint8_t>> planes(static_cast<std::size_t>(channels));
      std::vector<ImageView> views;
      for (int c = 0; c < channels; ++c) {
        auto& plane = planes[static_cast<std::size_t>(c)];
        plane.resize(static_cast<std::size_t>(W) * H);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x)
            plane[static_cast<std::size_t>(y) * W + x] = fill && (x + y + c) % 2 ? 255 : 0;
      }
      for (const auto& plane : planes) views.push_back({plane.data(), W, H, W});
      ForwardFftSplitSquaresPair(shape, views.data(), channels, 0, 0, true, 512, 0, ws, part);
      CorrelateFftSplitPair(shape, spectrum, 512, ws);
      std::mt19937 random(5);
      std::vector<std::pair<int, int>> spots = {{0, 0}, {511, 0}, {0, 255}, {511, 255}};
      for (int k = 0; k < 8; ++k)
        spots.push_back({static_cast<int>(random() % 512), static_cast<int>(random() % 256)});
      for (const auto& [x, y] : spots) {
        for (int half = 0; half < 2; ++half) {
          std::int64_t exact = 0;
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) exact += Entry(planes, W, x + 512 * half + c, y + r, part);
          const double v = (half ? ws.im : ws.re)[static_cast<std::size_t>(y * shape.stride + x)];
          ASSERT_LE(std::fabs(v - static_cast<double>(exact)), bound)
              << "fill " << fill << " channels " << channels << " placement " << x << "," << y
              << " tile " << half;
        }
      }
    }
  }
}

// The window sums' own split: a 512 x 512 mask of ones on tiles of 1024 x 1024, which the cross
// terms' bound refuses (128 x 128 against 128 x 128) and the sums' admits (192 against 1): the
// centred pixels of a plane and both parts of three planes' squares, for the largest magnitudes,
// within the sums' bound.
TEST(FftSplitSquares, TheLargestSubMaskOfTheSumsSplitStaysWithinItsBound) {
  const int nx = 1024, ny = 1024, w = 512, h = 512, W = 1536, H = 1024;
  const FftSplit split{nx, ny, 512, 512};
  EXPECT_FALSE(FftSplitFits(5400, 5400, split));
  ASSERT_TRUE(FftSumsSplitFits(5400, 5400, split));
  const double bound =
      FftErrorBound(nx, ny, static_cast<std::int64_t>(w) * h, std::sqrt(kFftSumsEntryProduct));
  ASSERT_LE(bound, kFftMaxError);
  const std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 1);
  const FftSplitShape shape = MakeFftSplitShape(nx, ny);
  FftSplitWorkspace ws(shape);
  FftSubSpectrum spectrum;
  MakeFftSubSpectrum(shape, mask.data(), w, w, h, ws, spectrum, 0);
  // Part kWhole of one plane stands for its centred pixels here.
  const std::pair<int, FftSplitSquares> forms[] = {
      {1, FftSplitSquares::kWhole}, {3, FftSplitSquares::kHigh}, {3, FftSplitSquares::kLow}};
  for (int fill = 0; fill < 3; ++fill) {
    for (const auto& [channels, part] : forms) {
      const bool pixels = part == FftSplitSquares::kWhole;
      std::vector<std::vector<std::uint8_t>> planes(static_cast<std::size_t>(channels));
      std::vector<ImageView> views;
      for (int c = 0; c < channels; ++c) {
        auto& plane = planes[static_cast<std::size_t>(c)];
        plane.resize(static_cast<std::size_t>(W) * H);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x)
            plane[static_cast<std::size_t>(y) * W + x] = fill == 0         ? 0
                                                         : fill == 1       ? 255
                                                         : (x + y + c) % 2 ? 255
                                                                           : 0;
      }
      for (const auto& plane : planes) views.push_back({plane.data(), W, H, W});
      if (pixels) ForwardFftSplitPair(shape, views[0], 0, 0, true, 512, 0, ws);
      else ForwardFftSplitSquaresPair(shape, views.data(), channels, 0, 0, true, 512, 0, ws, part);
      CorrelateFftSplitPair(shape, spectrum, 512, ws);
      std::mt19937 random(7);
      std::vector<std::pair<int, int>> spots = {{0, 0}, {511, 0}, {0, 511}, {511, 511}};
      for (int k = 0; k < 4; ++k)
        spots.push_back({static_cast<int>(random() % 512), static_cast<int>(random() % 512)});
      for (const auto& [x, y] : spots) {
        for (int half = 0; half < 2; ++half) {
          std::int64_t exact = 0;
          for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
              const int at = (y + r) * W + x + 512 * half + c;
              exact += pixels ? planes[0][static_cast<std::size_t>(at)] - kFftCentre
                              : Entry(planes, W, x + 512 * half + c, y + r, part);
            }
          const double v = (half ? ws.im : ws.re)[static_cast<std::size_t>(y * shape.stride + x)];
          ASSERT_LE(std::fabs(v - static_cast<double>(exact)), bound)
              << "fill " << fill << " channels " << channels << " placement " << x << "," << y
              << " tile " << half;
        }
      }
    }
  }
}

TEST(FftSplitSquares, RoundingAddsScaledIntegers) {
  FftSplitShape shape;
  shape.stride = 2;
  const std::vector<double> values = {-192.25, 3.2, 40.0, -0.1};
  std::vector<std::int64_t> acc(4, 1);
  AddRoundedFftSplit(shape, values.data(), 2, 2, acc.data(), 2, 128);
  EXPECT_EQ((std::vector<std::int64_t>{1 - 192 * 128, 1 + 3 * 128, 1 + 40 * 128, 1}), acc);
}

// One plane's whole squares keep within the bound wherever the split does; three planes' only
// where the largest sub-template leaves the bound a third of slack.
TEST(FftSplitSquares, WholeWhereTheBoundHoldsIt) {
  struct Row {
    int w, h;
    FftSplit split;
    int channels, parts;
  };
  const Row rows[] = {
      {600, 600, {1024, 512, 512, 256}, 1, 1},
      {600, 600, {1024, 512, 512, 256}, 3, 2},
      {5792, 5792, {1024, 512, 512, 256}, 3, 2},
      {250, 250, {512, 256, 256, 128}, 3, 1},
      {40, 30, {16, 16, 8, 8}, 3, 1},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(FftSplitFits(r.w, r.h, r.split)) << r.w;
    EXPECT_EQ(r.parts, FftSplitSquareParts(r.w, r.h, r.split, r.channels))
        << r.w << " " << r.channels;
  }
}

}  // namespace
}  // namespace imgseek
