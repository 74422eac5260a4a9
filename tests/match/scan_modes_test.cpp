// The colour and masked scan, and the search over scales, against their plain definitions
// (tests/reference/mode_search_reference): the same placements with the same score bits, for
// every kernel table, one thread and three, template sizes inside and beyond the 32-bit lanes,
// tiles of 512 columns crossed, the transform path on small tiles, and the images where
// exactness is at stake: random, flat, flat in one channel, all 255, masks of one pixel and
// masks that cover everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "match/fft/fft_correlation.h"
#include "match/fft/fft_mode_scan.h"
#include "match/fft/fft_split_mode_scan.h"
#include "match/plan/scan_plan.h"
#include "match/scan_modes.h"
#include "match/search_modes.h"
#include "reference/mode_search_reference.h"
#include "support/kernel_tables.h"
#include "support/same_candidates.h"

namespace imgseek {
namespace {

using test::SameBits;

// Synthetic pictures are built plane by plane, searched once by a slow reference and then by the
// code under test, and the two lists are compared entry by entry down to the bits of the score.
// The scan tests go through Prepare, which puts the mask into the form the scan expects, and
// ScanOf, which wraps the pixels. The scale tests hand over the caller's raw mask through ViewsOf.
// Both wrappers only point into the pictures, which must therefore outlive them. The last test
// feeds hand-made hits straight to sorting and suppression.
enum class Fill { Random, Flat, FlatInOneChannel, All255, Smooth };
// None and Full both exclude nothing but reach the scan differently: None as an empty vector and
// then a null pointer, Full as a real mask with every entry set.
enum class Mask { None, OnePixel, Full, Disc, Stripes };

std::vector<std::uint8_t> Plane(Fill fill, int w, int h, int channel, std::uint32_t seed) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
  std::mt19937 random(seed * 3 + channel);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t& v = p[static_cast<std::size_t>(y) * w + x];
      switch (fill) {
        case Fill::Random: v = static_cast<std::uint8_t>(random()); break;
        case Fill::Flat: v = 77; break;
        case Fill::FlatInOneChannel:
          v = channel == 1 ? 140 : static_cast<std::uint8_t>(random());
          break;
        case Fill::All255: v = 255; break;
        case Fill::Smooth:
          v = static_cast<std::uint8_t>((x * 5 + y * 3 + channel * 40) % 256);
          break;
      }
    }
  return p;
}

// Leaves the mask empty; callers that want one add it afterwards.
PlainPlanes Picture(Fill fill, int w, int h, int channels, std::uint32_t seed) {
  PlainPlanes p;
  p.width = w, p.height = h, p.channels = channels;
  for (int c = 0; c < channels; ++c) p.planes[c] = Plane(fill, w, h, c, seed);
  return p;
}

// Set pixels carry different values on purpose (9, 200, 255, 1), since a caller's mask may hold
// any non-zero byte. Prepare reduces them to 1, while the scale tests pass them on unchanged.
std::vector<std::uint8_t> MakeMask(Mask mask, int w, int h) {
  std::vector<std::uint8_t> m;
  if (mask == Mask::None) return m;
  m.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distances run from the true centre, which lies between two pixels when a side is even: a
      // width of 12 puts it at 5.5, keeping the disc symmetric.
      const double dx = x - (w - 1) / 2.0, dy = y - (h - 1) / 2.0;
      std::uint8_t& v = m[static_cast<std::size_t>(y) * w + x];
      switch (mask) {
        case Mask::None: break;
        case Mask::OnePixel: v = x == w / 2 && y == h / 3 ? 9 : 0; break;
        case Mask::Full: v = 200; break;
        // The squared radius is a tenth of the squared diagonal. For an 11 x 8 template that is
        // 185 / 10 = 18.5, so a corner at 25 + 12.25 = 37.25 is masked out.
        case Mask::Disc: v = dx * dx + dy * dy <= (w * w + h * h) / 10.0 ? 255 : 0; break;
        // Drops the pixels where x and y leave the same remainder modulo 3, a third of them along
        // diagonals, so the set pixels come in short runs.
        case Mask::Stripes: v = (x + 2 * y) % 3 != 0 ? 1 : 0; break;
      }
    }
  return m;
}

// The template cut from the source at (tx, ty), possibly of another fill.
PlainPlanes Cut(const PlainPlanes& source, int tx, int ty, int w, int h) {
  PlainPlanes t;
  t.width = w, t.height = h, t.channels = source.channels;
  for (int c = 0; c < source.channels; ++c) {
    t.planes[c].resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(&t.planes[c][static_cast<std::size_t>(y) * w],
                  &source.planes[c][static_cast<std::size_t>(ty + y) * source.width + tx],
                  static_cast<std::size_t>(w));
  }
  return t;
}

// W and H size the source, w and h the template, as Prepare reads them.
struct Case {
  const char* what;
  Fill sourceFill, templateFill;  // Random template fill: cut from the source
  int channels, W, H, w, h;
  Mask mask;
};

const Case kCases[] = {
    {"random colour", Fill::Random, Fill::Random, 3, 70, 40, 9, 7, Mask::None},
    {"random grey masked disc", Fill::Random, Fill::Random, 1, 70, 40, 11, 8, Mask::Disc},
    {"random colour masked stripes", Fill::Random, Fill::Random, 3, 61, 33, 12, 9, Mask::Stripes},
    {"colour, one pixel in the mask", Fill::Random, Fill::Random, 3, 40, 30, 6, 5, Mask::OnePixel},
    {"grey, one pixel in the mask", Fill::Smooth, Fill::Random, 1, 40, 30, 6, 5, Mask::OnePixel},
    {"colour, full mask", Fill::Random, Fill::Random, 3, 50, 30, 8, 8, Mask::Full},
    {"flat source, colour", Fill::Flat, Fill::Smooth, 3, 40, 30, 7, 6, Mask::None},
    {"flat template, colour", Fill::Random, Fill::Flat, 3, 40, 30, 7, 6, Mask::None},
    {"flat template, masked", Fill::Random, Fill::Flat, 3, 40, 30, 7, 6, Mask::Disc},
    {"flat in one channel", Fill::FlatInOneChannel, Fill::Random, 3, 45, 30, 8, 6, Mask::None},
    {"flat in one channel, masked", Fill::FlatInOneChannel, Fill::Random, 3, 45, 30, 8, 6,
     Mask::Disc},
    {"all 255", Fill::All255, Fill::Random, 3, 40, 30, 7, 6, Mask::None},
    {"all 255 template on a smooth source", Fill::Smooth, Fill::All255, 3, 40, 30, 7, 6,
     Mask::Stripes},
    {"smooth colour crossing a tile", Fill::Smooth, Fill::Random, 3, 560, 12, 10, 4, Mask::Disc},
    {"beyond the lanes (per-window kernels)", Fill::Random, Fill::Random, 3, 200, 184, 184, 181,
     Mask::Disc},
    {"beyond the lanes, colour, no mask", Fill::Random, Fill::Random, 3, 190, 184, 184, 181,
     Mask::None},
    {"one-pixel template", Fill::Random, Fill::Random, 3, 20, 10, 1, 1, Mask::None},
};

ModeScanInput ScanOf(const PlainPlanes& source, const PlainPlanes& templ,
                     const MatchKernels& kernels, int threads) {
  ModeScanInput in;
  for (int c = 0; c < source.channels; ++c) {
    in.planes[c] = {source.planes[c].data(), source.width, source.height, source.width};
    in.templ.planes[c] = templ.planes[c].data();
  }
  in.templ.width = templ.width, in.templ.height = templ.height, in.templ.channels = templ.channels;
  in.templ.mask = templ.mask.empty() ? nullptr : templ.mask.data();
  in.stats = ComputeModeStats(in.templ);
  in.threshold = -2;  // every placement with a score
  in.kernels = &kernels;
  in.threads = threads;
  return in;
}

// Owns the pixels that the scan inputs point into, so it is kept alive across all the runs of a
// case.
struct Prepared {
  PlainPlanes source, templ;
};

Prepared Prepare(const Case& c) {
  Prepared p;
  p.source = Picture(c.sourceFill, c.W, c.H, c.channels, 5);
  p.templ = c.templateFill == Fill::Random
                ? Cut(p.source, c.W - c.w - 1 > 0 ? 1 : 0, c.H - c.h > 2 ? 2 : 0, c.w, c.h)
                : Picture(c.templateFill, c.w, c.h, c.channels, 8);
  // The scan takes 0/1 masks and zeros where masked out, as the flow makes them.
  const std::vector<std::uint8_t> mask = MakeMask(c.mask, c.w, c.h);
  if (!mask.empty()) {
    p.templ.mask.resize(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
      p.templ.mask[i] = mask[i] != 0;
      if (!p.templ.mask[i])
        for (int ch = 0; ch < c.channels; ++ch) p.templ.planes[ch][i] = 0;
    }
  }
  return p;
}

void ExpectPlainOrder(const std::vector<ScaledCandidate>& expected,
                      std::vector<MatchCandidate> found) {
  std::sort(found.begin(), found.end(), [](const MatchCandidate& a, const MatchCandidate& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  ASSERT_EQ(expected.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    ASSERT_TRUE(found[i].x == expected[i].x && found[i].y == expected[i].y &&
                SameBits(found[i].score, expected[i].score))
        << "entry " << i << ": " << found[i].x << "," << found[i].y << " " << found[i].score
        << " expected " << expected[i].x << "," << expected[i].y << " " << expected[i].score;
}

TEST(ScanModes, EveryPlacementAsThePlainDefinition) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Prepared p = Prepare(c);
    // Computed once per case, since neither the kernel table nor the thread count may change the
    // answer.
    const auto expected = PlainModeScan(p.source, p.templ, -2, 1.0);
    for (const MatchKernels* kernels : test::MatchKernelsHere())
      for (int threads : {1, 3}) {
        SCOPED_TRACE(std::string(kernels->name) + ", threads " + std::to_string(threads));
        std::vector<MatchCandidate> found;
        ASSERT_TRUE(ScanModes(ScanOf(p.source, p.templ, *kernels, threads), found));
        ExpectPlainOrder(expected, found);
      }
  }
}

// The transform path on every case whose template a tile can hold within the error bound of
// its channels' summed correlations: the least tiles (many tile pairs, the last alone) and the
// next larger, so that every placement's cross term is a rounded transform value.
TEST(ScanModesFft, EveryPlacementAsThePlainDefinition) {
  const auto side = [](int v) {
    int p = 16;
    while (p < v) p *= 2;
    return p;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Prepared p = Prepare(c);
    const auto expected = PlainModeScan(p.source, p.templ, -2, 1.0);
    for (const int grow : {1, 2}) {
      const FftTiles tiles{side(c.w) * grow, side(c.h)};
      if (c.channels * FftErrorBound(tiles.nx, tiles.ny, static_cast<std::int64_t>(c.w) * c.h) >
          kFftMaxError)
        continue;
      for (int threads : {1, 3}) {
        SCOPED_TRACE("tiles " + std::to_string(tiles.nx) + "x" + std::to_string(tiles.ny) +
                     ", threads " + std::to_string(threads));
        std::vector<MatchCandidate> found;
        ASSERT_TRUE(
            ScanModesFft(ScanOf(p.source, p.templ, ActiveMatchKernels(), threads), tiles, found));
        ExpectPlainOrder(expected, found);
      }
    }
  }
}

// The sub-template transform path on every case, through splits that cut the template into
// grids of sub-templates (one, 2 x 1, 1 x 2, 3 x 3 and more, partial ones at the right and
// bottom) and into many groups of output blocks, with the masks' summed squares whole and in
// two parts: the same placements with the same score bits, in increasing y then x.
TEST(ScanModesFftSplit, EveryPlacementAsThePlainDefinition) {
  const FftSplit splits[] = {
      {16, 16, 8, 8},   {32, 16, 16, 4},    {16, 32, 3, 16},
      {64, 64, 32, 32}, {16, 16, 8, 8, 40}, {512, 256, 256, 128},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Prepared p = Prepare(c);
    const auto expected = PlainModeScan(p.source, p.templ, -2, 1.0);
    for (const FftSplit& split : splits) {
      if (!FftSplitFits(c.w, c.h, split)) continue;
      for (const auto& [threads, parts] :
           {std::pair{1, 1}, std::pair{3, 2}, std::pair{1, 2}, std::pair{3, 1}}) {
        if (c.mask == Mask::None && parts == 2) continue;  // no squares without a mask
        SCOPED_TRACE("tiles " + std::to_string(split.nx) + "x" + std::to_string(split.ny) +
                     ", steps " + std::to_string(split.stepX) + "x" + std::to_string(split.stepY) +
                     ", groups of " + std::to_string(split.groupPlacements) + ", threads " +
                     std::to_string(threads) + ", squares in " + std::to_string(parts));
        std::vector<MatchCandidate> found;
        ASSERT_TRUE(ScanModesFftSplit(ScanOf(p.source, p.templ, ActiveMatchKernels(), threads),
                                      split, found, parts));
        ASSERT_EQ(expected.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
          ASSERT_TRUE(found[i].x == expected[i].x && found[i].y == expected[i].y &&
                      SameBits(found[i].score, expected[i].score))
              << "entry " << i << ": " << found[i].x << "," << found[i].y << " " << found[i].score
              << " expected " << expected[i].x << "," << expected[i].y << " " << expected[i].score;
      }
    }
  }
}

// The window sums under a mask on splits of their own: the whole mask on one tile, sub-masks on
// tiles larger and smaller than the cross terms', the squares on a split of their own beside the
// planes' sums on the cross terms' (sharing their transforms) or on another, and cross terms in
// many groups of output blocks, so that each group's sums start at its own origin in the source;
// the squares whole and in two parts, on one thread and three.
TEST(ScanModesFftSplit, WindowSumsOnTheirOwnSplitAsThePlainDefinition) {
  struct Splits {
    FftSplit cross, sums, squares;  // sums or squares of no tiles: as the cross terms or sums
  };
  const Splits table[] = {
      {{16, 16, 8, 8}, {64, 64, 0, 0}, {}},
      {{16, 16, 8, 8, 40}, {32, 32, 16, 16}, {}},
      {{32, 16, 16, 4}, {16, 64, 8, 32}, {}},
      {{64, 64, 32, 32, 300}, {16, 16, 8, 8}, {}},
      {{512, 256, 256, 128}, {256, 512, 0, 0}, {}},
      {{16, 16, 8, 8, 40}, {}, {64, 32, 0, 16}},
      {{32, 16, 16, 4}, {64, 64, 0, 0}, {16, 16, 8, 8}},
  };
  for (const Case& c : kCases) {
    if (c.mask == Mask::None) continue;
    SCOPED_TRACE(c.what);
    const Prepared p = Prepare(c);
    const auto expected = PlainModeScan(p.source, p.templ, -2, 1.0);
    for (Splits splits : table) {
      // Steps of 0: the whole mask in one sub-template along that axis.
      for (FftSplit* own : {&splits.sums, &splits.squares}) {
        if (own->nx == 0) continue;
        if (own->stepX == 0) own->stepX = own->nx - c.w + 1;
        if (own->stepY == 0) own->stepY = own->ny - c.h + 1;
      }
      const FftSplit sums = splits.sums.nx > 0 ? splits.sums : splits.cross;
      const FftSplit squares = splits.squares.nx > 0 ? splits.squares : sums;
      if (!FftSplitFits(c.w, c.h, splits.cross) || !FftSumsSplitFits(c.w, c.h, sums) ||
          !FftSumsSplitFits(c.w, c.h, squares))
        continue;
      for (const auto& [threads, parts] : {std::pair{1, 2}, std::pair{3, 1}, std::pair{3, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << "cross " << splits.cross.nx << "x" << splits.cross.ny << " steps "
                     << splits.cross.stepX << "x" << splits.cross.stepY << " groups of "
                     << splits.cross.groupPlacements << ", sums " << splits.sums.nx << "x"
                     << splits.sums.ny << " steps " << splits.sums.stepX << "x" << splits.sums.stepY
                     << ", squares' " << splits.squares.nx << "x" << splits.squares.ny << " steps "
                     << splits.squares.stepX << "x" << splits.squares.stepY << ", threads "
                     << threads << ", squares in " << parts);
        std::vector<MatchCandidate> found;
        ASSERT_TRUE(ScanModesFftSplit(ScanOf(p.source, p.templ, ActiveMatchKernels(), threads),
                                      splits.cross, found, parts, splits.sums, splits.squares));
        ASSERT_EQ(expected.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
          ASSERT_TRUE(found[i].x == expected[i].x && found[i].y == expected[i].y &&
                      SameBits(found[i].score, expected[i].score))
              << "entry " << i << ": " << found[i].x << "," << found[i].y << " " << found[i].score
              << " expected " << expected[i].x << "," << expected[i].y << " " << expected[i].score;
      }
    }
  }
}

// Through the chooser: a masked template beyond one transform's bound, which the plan sends to
// the split.
TEST(ScanModesFftSplit, ChosenForALargeMaskedTemplateAndAsThePlainDefinition) {
  const Case c{"large masked", Fill::Random, Fill::Random, 1, 380, 370, 300, 300, Mask::Disc};
  const Prepared p = Prepare(c);
  const ModeScanInput in = ScanOf(p.source, p.templ, ActiveMatchKernels(), 4);
  ASSERT_EQ(ScanStrategy::kFftSplit, PlanModeScan(in, 4).strategy);
  const auto expected = PlainModeScan(p.source, p.templ, -2, 1.0);
  std::vector<MatchCandidate> found;
  ASSERT_TRUE(ScanModes(in, found));
  ASSERT_EQ(expected.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i)
    ASSERT_TRUE(found[i].x == expected[i].x && found[i].y == expected[i].y &&
                SameBits(found[i].score, expected[i].score))
        << "entry " << i;
}

// A source's planes as views, and a template input of views with the caller's mask.
struct Views {
  ImageView planes[kMaxChannels];
  ModeTemplateInput templ;
};

Views ViewsOf(const PlainPlanes& source, const PlainPlanes& templ) {
  Views v;
  for (int c = 0; c < source.channels; ++c)
    v.planes[c] = {source.planes[c].data(), source.width, source.height, source.width};
  v.templ.channels = templ.channels;
  for (int c = 0; c < templ.channels; ++c)
    v.templ.planes[c] = {templ.planes[c].data(), templ.width, templ.height, templ.width};
  if (!templ.mask.empty())
    v.templ.mask = {templ.mask.data(), templ.width, templ.height, templ.width};
  return v;
}

struct ScaleCase {
  const char* what;
  int channels, W, H, w, h;
  Mask mask;
  std::vector<double> scales;
  double threshold, overlap;
};

TEST(SearchModes, ScalesAsThePlainDefinition) {
  const ScaleCase cases[] = {
      {"grey, four scales", 1, 60, 45, 10, 8, Mask::None, {0.8, 1, 1.25, 1.5}, 0.3, 0.5},
      {"colour, scales given out of order", 3, 60, 45, 10, 8, Mask::None, {1.5, 0.5, 1}, 0.2, 0.5},
      {"masked colour with scales", 3, 60, 45, 12, 10, Mask::Disc, {0.7, 1, 1.3}, 0.2, 0.3},
      {"scales that round to one pixel", 3, 30, 20, 6, 4, Mask::None, {0.1, 0.12, 1}, -1, 0.5},
      {"a mask that vanishes when shrunk", 1, 30, 20, 9, 7, Mask::OnePixel, {0.2, 1}, -1, 0.5},
      {"a scale too large for the source is skipped",
       3,
       30,
       20,
       9,
       7,
       Mask::None,
       {1, 5},
       0.1,
       0.5},
      {"no overlap allowed at all", 1, 40, 30, 8, 6, Mask::Stripes, {0.9, 1.1}, -1, 0},
      {"overlap ratio 1 keeps everything", 1, 30, 20, 8, 6, Mask::None, {1, 1.2}, 0.1, 1},
      {"the same scale twice", 1, 30, 20, 8, 6, Mask::None, {1, 1}, 0.1, 0.5},
      // Large enough that the portable table's cost model sends the scales to the transforms,
      // which then share each tile pair.
      {"grey scales sharing transforms", 1, 200, 150, 16, 12, Mask::None, {0.8, 1, 1.3}, 0.3, 0.5},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PlainPlanes source = Picture(Fill::Random, c.W, c.H, c.channels, 11);
    PlainPlanes templ = Cut(source, 3, 2, c.w, c.h);
    templ.mask = MakeMask(c.mask, c.w, c.h);
    const auto expected = PlainModeSearch(source, templ, c.scales, c.threshold, c.overlap);
    for (const MatchKernels* kernels : test::MatchKernelsHere())
      for (int threads : {1, 3}) {
        SCOPED_TRACE(std::string(kernels->name) + ", threads " + std::to_string(threads));
        const Views v = ViewsOf(source, templ);
        ModeSearchSettings settings;
        settings.threshold = c.threshold, settings.maxOverlap = c.overlap,
        settings.threads = threads;
        settings.scales = c.scales.data(),
        settings.scaleCount = static_cast<std::int32_t>(c.scales.size());
        std::vector<ScaledCandidate> found;
        ASSERT_EQ(ModeSearchOutcome::Searched,
                  SearchModes(v.planes, v.templ, settings, *kernels, found));
        ASSERT_EQ(expected.size(), found.size());
        for (std::size_t i = 0; i < found.size(); ++i)
          ASSERT_TRUE(
              found[i].x == expected[i].x && found[i].y == expected[i].y &&
              found[i].width == expected[i].width && found[i].height == expected[i].height &&
              found[i].scale == expected[i].scale && SameBits(found[i].score, expected[i].score))
              << "entry " << i << ": " << found[i].x << "," << found[i].y << " " << found[i].width
              << "x" << found[i].height << " @" << found[i].scale << " " << found[i].score
              << " expected " << expected[i].x << "," << expected[i].y << " " << expected[i].width
              << "x" << expected[i].height << " @" << expected[i].scale << " " << expected[i].score;
      }
  }
}

TEST(SearchModes, NoScaleThatFitsIsSaid) {
  const PlainPlanes source = Picture(Fill::Random, 20, 10, 1, 2);
  const PlainPlanes templ = Cut(source, 0, 0, 8, 6);
  const Views v = ViewsOf(source, templ);
  const double scales[] = {2.0, 3.0};
  ModeSearchSettings settings;
  settings.scales = scales, settings.scaleCount = 2;
  std::vector<ScaledCandidate> found;
  EXPECT_EQ(ModeSearchOutcome::NoScaleFits,
            SearchModes(v.planes, v.templ, settings, ActiveMatchKernels(), found));
  EXPECT_TRUE(found.empty());
}

// The suppression across sizes, on hand-made hits: the smaller area is the measure.
TEST(SuppressScaled, SmallerAreaIsTheMeasure) {
  struct Row {
    const char* what;
    std::vector<ScaledCandidate> hits;
    double ratio;
    std::vector<int> kept;  // indices into hits
  };
  const Row rows[] = {
      // A 4x4 hit wholly inside a 20x20 better one shares all of its own area: dropped.
      {"small inside large", {{0, 0, 20, 20, 0.9, 2}, {5, 5, 4, 4, 0.8, 0.4}}, 0.5, {0}},
      // Sharing 8 of 16 pixels of the smaller one: exactly one half does not suppress.
      {"exactly the ratio", {{0, 0, 20, 20, 0.9, 2}, {18, 0, 4, 4, 0.8, 0.4}}, 0.5, {0, 1}},
      {"just above the ratio", {{0, 0, 20, 20, 0.9, 2}, {17, 0, 4, 4, 0.8, 0.4}}, 0.5, {0}},
      {"touching shares nothing", {{0, 0, 20, 20, 0.9, 2}, {20, 0, 4, 4, 0.8, 0.4}}, 0, {0, 1}},
      {"equal scores: the smaller scale first",
       {{0, 0, 20, 20, 0.9, 2}, {0, 0, 10, 10, 0.9, 1}},
       0.5,
       {1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<ScaledCandidate> sorted = r.hits;
    SortScaled(sorted);
    SuppressScaledInPlace(sorted, r.ratio);
    ASSERT_EQ(r.kept.size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      const ScaledCandidate& e = r.hits[static_cast<std::size_t>(r.kept[i])];
      EXPECT_TRUE(sorted[i].x == e.x && sorted[i].y == e.y && sorted[i].scale == e.scale) << i;
    }
  }
}

}  // namespace
}  // namespace imgseek
