// imgseek_search's modes through the C interface: colour, masks and scales against the plain
// definition (tests/reference/mode_search_reference) for pixel buffers and encoded files; the
// identities that tie them to the grey search (R = G = B, a full mask, the single scale 1);
// region, limit and threads combined with them; every bad option; and the struct layout that
// callers in other languages write by offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imgseek.h"
#include "reference/mode_search_reference.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"
#include "support/same_candidates.h"

namespace imgseek::test {
namespace {

// The offsets the header documents for callers in other languages.
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(offsetof(imgseek_search_options, max_pixels) == 56, "max_pixels");
// The two 4-byte fields at 64 and 68 fill 8 bytes, so the mask pointer lands on 72 with no gap.
// The end of the struct is rounded up to a multiple of 8, which gives 96. A field inserted before
// these would shift them for callers that write by offset.
static_assert(offsetof(imgseek_search_options, mode) == 64, "mode");
static_assert(offsetof(imgseek_search_options, mask_kind) == 68, "mask_kind");
static_assert(offsetof(imgseek_search_options, mask) == 72, "mask");
static_assert(offsetof(imgseek_search_options, scales) == 80, "scales");
static_assert(offsetof(imgseek_search_options, scale_count) == 88, "scale_count");
static_assert(sizeof(imgseek_search_options) == 96, "size");
#elif defined(_WIN32)
// Pointers take 4 bytes here, so `scales` follows `mask` at 76 and scale_count comes at 80.
// Doubles still align to 8 on this platform, which rounds the size up to 88. Other 32-bit
// platforms may align doubles to 4 and are left out.
static_assert(offsetof(imgseek_search_options, mode) == 64 &&
                  offsetof(imgseek_search_options, mask) == 72 &&
                  offsetof(imgseek_search_options, scales) == 76 &&
                  offsetof(imgseek_search_options, scale_count) == 80 &&
                  sizeof(imgseek_search_options) == 88,
              "32-bit Windows layout");
#endif

// Holds its own copy of the matches, so it stays usable after the interface's list has been freed.
struct Answer {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
  imgseek_search_info info{};
};

// Runs one search and checks the contract on outputs along the way: a list comes only with
// IMGSEEK_OK, and every other status must leave null and 0. `o` may point to masks and scales,
// which have to stay alive until the call returns.
Answer Search(const imgseek_image& source, const imgseek_image& templ,
              const imgseek_search_options* o) {
  Answer a;
  a.info.size = sizeof a.info;
  // Values that no refused call may leave behind, so a status other than IMGSEEK_OK has to
  // overwrite both.
  imgseek_match* matches = reinterpret_cast<imgseek_match*>(1);
  std::int32_t count = -1;
  a.status = imgseek_search(&source, &templ, o, &matches, &count, &a.info);
  if (a.status == IMGSEEK_OK) a.matches.assign(matches, matches + count);
  else EXPECT_TRUE(matches == nullptr && count == 0) << "status " << a.status;
  FreeMemory(matches);
  return a;
}

imgseek_search_options Options(double threshold, std::int32_t mode = IMGSEEK_GRAY) {
  imgseek_search_options o;
  // The init call comes first because it sets the struct's size and defaults; an options struct of
  // size 0 is refused. Tests then change just the fields they are about.
  imgseek_search_options_init(&o);
  o.threshold = threshold;
  o.mode = mode;
  return o;
}

imgseek_image Gray8(const std::vector<std::uint8_t>& pixels, int w, int h) {
  imgseek_image image{};
  // The image borrows the vector's data, so the vector must outlive it. Length and stride stay 0.
  image.data = pixels.data(), image.format = IMGSEEK_GRAY8, image.width = w, image.height = h;
  return image;
}

// Turns a picture into the separate planes the reference works on. In colour, plane c takes byte 3
// * i + c, so the green of pixel 2 comes from byte 7. Grey fills plane 0 only. The mask is left
// for the caller to add.
PlainPlanes PlainOf(const RgbPicture& p, bool colour) {
  PlainPlanes out;
  out.width = p.width, out.height = p.height, out.channels = colour ? 3 : 1;
  if (!colour) {
    out.planes[0] = p.Gray();
    return out;
  }
  for (int c = 0; c < 3; ++c) {
    out.planes[c].resize(static_cast<std::size_t>(p.width) * p.height);
    for (std::size_t i = 0; i < out.planes[c].size(); ++i) out.planes[c][i] = p.rgb[3 * i + c];
  }
  return out;
}

// The interface keeps a placement when its score clamped to [-1, 1] reaches the threshold: at -1
// or below every scored placement, above 1 none; the plain definition compares the score as
// computed, which can lie a rounding past either end.
double PlainThreshold(double threshold) {
  // An inverted copy may compute to a hair below -1. Clamped, it reaches a threshold of -1, but
  // the raw score would not, hence minus infinity. Above 1 the reverse holds: a raw score a hair
  // past 1 could reach a threshold just over 1 although the clamped one cannot. Between the ends,
  // and at 1 itself, clamping changes no comparison.
  if (threshold <= -1.0) return -std::numeric_limits<double>::infinity();
  if (threshold > 1.0) return std::numeric_limits<double>::infinity();
  return threshold;
}

double Clamped(double score) { return std::min(1.0, std::max(-1.0, score)); }

// The interface's answer against the plain definition's list, whose scores it reports clamped.
void ExpectSame(const std::vector<ScaledCandidate>& expected, const Answer& a, int dx = 0,
                int dy = 0) {
  // A failed ASSERT leaves this function but not the test that called it, so a test's later calls
  // still run. dx and dy are added to the expected positions, for references computed on a crop.
  ASSERT_EQ(expected.empty() ? IMGSEEK_NOT_FOUND : IMGSEEK_OK, a.status);
  ASSERT_EQ(expected.size(), a.matches.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const imgseek_match& m = a.matches[i];
    const ScaledCandidate& e = expected[i];
    // Compared by index, so the order of the list is checked as well, and the score must agree to
    // the last bit, not just nearly.
    ASSERT_TRUE(m.x == e.x + dx && m.y == e.y + dy && m.width == e.width && m.height == e.height &&
                m.scale == e.scale && SameBits(m.score, Clamped(e.score)))
        << "entry " << i << ": " << m.x << "," << m.y << " " << m.width << "x" << m.height << " @"
        << m.scale << " " << m.score << " expected " << e.x + dx << "," << e.y + dy << " "
        << e.width << "x" << e.height << " @" << e.scale << " " << e.score;
  }
}

// A mask over the template: a disc, 255 inside.
std::vector<std::uint8_t> Disc(int w, int h) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The centre lies between pixels when a side is even. For 12 x 10 it is (5.5, 4.5) and the
      // squared radius is 30: pixel (5, 0) at 20.5 is inside, while pixel (0, 4) at 30.5 is just
      // outside. It is a circle even when the sides differ, so the longer side loses its ends.
      const double dx = x - (w - 1) / 2.0, dy = y - (h - 1) / 2.0;
      m[static_cast<std::size_t>(y) * w + x] = dx * dx + dy * dy <= w * h / 4.0 ? 255 : 0;
    }
  return m;
}

// The picture with an alpha channel from `alpha`, as RGBA or BGRA bytes.
std::vector<std::uint8_t> WithAlpha(const RgbPicture& p, const std::vector<std::uint8_t>& alpha,
                                    bool bgra) {
  // Only bytes 0 and 2 trade places between the two layouts; green and alpha stay put. `alpha`
  // needs one entry per pixel, since the loop runs over its length.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(p.width) * p.height * 4);
  for (std::size_t i = 0; i < alpha.size(); ++i) {
    out[4 * i + 0] = p.rgb[3 * i + (bgra ? 2 : 0)];
    out[4 * i + 1] = p.rgb[3 * i + 1];
    out[4 * i + 2] = p.rgb[3 * i + (bgra ? 0 : 2)];
    out[4 * i + 3] = alpha[i];
  }
  return out;
}

// An empty `scales` means the search is given no list at all, not a list of length 0.
struct ModeCase {
  const char* what;
  bool colour;
  bool masked;
  std::vector<double> scales;
  double threshold;
};

const ModeCase kModeCases[] = {
    {"colour", true, false, {}, 0.5},
    {"grey, masked", false, true, {}, 0.5},
    {"colour, masked", true, true, {}, 0.4},
    {"grey, scales", false, false, {0.8, 1, 1.25, 1.5}, 0.5},
    {"colour, masked, scales", true, true, {0.9, 1, 1.2}, 0.4},
    {"colour, every placement", true, false, {}, -1},
};

// Every combination against the plain definition, for pixel buffers in every layout.
TEST(SearchModes, EachModeAsThePlainDefinition) {
  // The template is cut from the source at (17, 11), so at scale 1 an exact copy is there to be
  // found.
  const RgbPicture source = TexturedRgb(64, 48, 21), templ = source.Crop(17, 11, 12, 10);
  const std::vector<std::uint8_t> mask = Disc(templ.width, templ.height);
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.what);
    PlainPlanes t = PlainOf(templ, c.colour);
    if (c.masked) t.mask = mask;
    // The final 0.5 is the reference's overlap limit. The options below keep the max_overlap that
    // init gave them, so a change of that default would show up here.
    const auto expected =
        PlainModeSearch(PlainOf(source, c.colour), t, c.scales, PlainThreshold(c.threshold), 0.5);
    imgseek_search_options o = Options(c.threshold, c.colour ? IMGSEEK_COLOR : IMGSEEK_GRAY);
    // Declared outside the `if` because o.mask keeps its address for every search in this round.
    const imgseek_image maskImage = Gray8(mask, templ.width, templ.height);
    if (c.masked) o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = &maskImage;
    // With no scales both fields stay as init left them: a scales pointer with a count of 0 is an
    // invalid argument.
    if (!c.scales.empty())
      o.scales = c.scales.data(), o.scale_count = static_cast<std::int32_t>(c.scales.size());
    // In grey the buffers' luminance is the picture's; in colour the buffer's channels are.
    for (std::int32_t format : {IMGSEEK_RGB24, IMGSEEK_BGR24, IMGSEEK_RGBA32, IMGSEEK_BGRA32})
      for (RowOrder order : {RowOrder::Packed, RowOrder::Padded, RowOrder::BottomUp}) {
        SCOPED_TRACE(testing::Message()
                     << "format " << format << ", order " << static_cast<int>(order));
        const PixelBuffer s = Lay(source, format, order), tb = Lay(templ, format, order);
        // The same expected list serves both thread counts, so splitting the work may change
        // neither a score bit nor the order.
        for (std::int32_t threads : {1, 3}) {
          o.threads = threads;
          ExpectSame(expected, Search(s.image, tb.image, &o));
        }
      }
    // Encoded files in colour decode to the same channels.
    const Bytes sourceFile = EncodePng(source.rgb, source.width, source.height, 3);
    const Bytes templFile = EncodePng(templ.rgb, templ.width, templ.height, 3);
    ExpectSame(expected, Search(Encoded(sourceFile), Encoded(templFile), &o));
  }
}

TEST(SearchModes, ColourOnGreyBuffersGivesTheGreySurvivors) {
  const RgbPicture source = TexturedRgb(70, 50, 4), templ = source.Crop(30, 20, 11, 9);
  // One grey plane goes to both modes. In colour mode it stands for three equal channels, which
  // should give the same correlation as a single one.
  const auto gs = source.Gray(), gt = templ.Gray();
  for (double threshold : {-1.0, 0.2, 0.9}) {
    SCOPED_TRACE(threshold);
    imgseek_search_options grey = Options(threshold), colour = Options(threshold, IMGSEEK_COLOR);
    const Answer a =
        Search(Gray8(gs, source.width, source.height), Gray8(gt, templ.width, templ.height), &grey);
    const Answer b = Search(Gray8(gs, source.width, source.height),
                            Gray8(gt, templ.width, templ.height), &colour);
    ASSERT_EQ(a.status, b.status);
    ASSERT_EQ(a.matches.size(), b.matches.size());
    for (std::size_t i = 0; i < a.matches.size(); ++i) {
      EXPECT_EQ(a.matches[i].x, b.matches[i].x) << i;
      EXPECT_EQ(a.matches[i].y, b.matches[i].y) << i;
      // Positions must agree exactly, but scores only to 1e-12: sums over three channels may round
      // differently from sums over one.
      EXPECT_NEAR(a.matches[i].score, b.matches[i].score, 1e-12) << i;
    }
  }
}

TEST(SearchModes, FullMaskIsUnmaskedAndScaleOneIsThePlainSearch) {
  const RgbPicture source = TexturedRgb(66, 44, 8), templ = source.Crop(5, 6, 13, 9);
  // Filled with 1, not 255: in a mask image any value above 0 takes part, unlike alpha, where the
  // limit is 128.
  const std::vector<std::uint8_t> full(static_cast<std::size_t>(templ.width) * templ.height, 1);
  const imgseek_image maskImage = Gray8(full, templ.width, templ.height);
  const double one = 1.0;
  // Source and template differ in format and row layout, which a search accepts.
  const PixelBuffer s = Lay(source, IMGSEEK_BGRA32, RowOrder::Padded),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  for (std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR})
    for (double threshold : {-1.0, 0.3}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", threshold " << threshold);
      const imgseek_search_options plain = Options(threshold, mode);
      const Answer expected = Search(s.image, t.image, &plain);
      // Each copy changes one thing, so `masked` carries no scales and `scaled` no mask, and a
      // difference can be traced to its option.
      imgseek_search_options masked = plain, scaled = plain;
      masked.mask_kind = IMGSEEK_MASK_IMAGE, masked.mask = &maskImage;
      scaled.scales = &one, scaled.scale_count = 1;
      for (const imgseek_search_options* o : {&masked, &scaled}) {
        const Answer a = Search(s.image, t.image, o);
        ASSERT_EQ(expected.status, a.status);
        ASSERT_EQ(expected.matches.size(), a.matches.size());
        // Compares the whole entry byte by byte, its scale included, so the plain search must
        // report the same scale as the list holding just 1.
        for (std::size_t i = 0; i < a.matches.size(); ++i)
          ASSERT_TRUE(std::memcmp(&expected.matches[i], &a.matches[i], sizeof a.matches[i]) == 0)
              << i;
        EXPECT_TRUE(SameBits(expected.info.best_score, a.info.best_score));
        EXPECT_EQ(expected.info.best_x, a.info.best_x);
        EXPECT_EQ(expected.info.best_y, a.info.best_y);
      }
    }
}

// Alpha from RGBA and BGRA buffers and from a PNG with alpha: pixels from 128 up take part.
TEST(SearchModes, AlphaMaskFromEveryCarrier) {
  const RgbPicture source = TexturedRgb(60, 40, 31), templ = source.Crop(9, 13, 12, 11);
  std::vector<std::uint8_t> alpha = Disc(templ.width, templ.height);
  // Spreads the values over both sides of the limit of 128. Entry 128 lies inside the disc and
  // becomes 128, the lowest value that takes part; entry 122 lies outside and becomes 122. A rule
  // of "not zero" or "exactly 255" would pick other pixels.
  for (std::size_t i = 0; i < alpha.size(); ++i)
    alpha[i] =
        alpha[i] ? static_cast<std::uint8_t>(128 + i % 128) : static_cast<std::uint8_t>(i % 128);
  std::vector<std::uint8_t> binary(alpha.size());
  for (std::size_t i = 0; i < alpha.size(); ++i) binary[i] = alpha[i] >= 128;
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "colour" : "grey");
    PlainPlanes t = PlainOf(templ, colour);
    // The reference gets the finished yes-or-no mask, while the interface has to derive the same
    // one from the alpha bytes.
    t.mask = binary;
    const auto expected = PlainModeSearch(PlainOf(source, colour), t, {}, 0.3, 0.5);
    // Without a hit the comparisons below would be between empty lists and say nothing about the
    // mask.
    ASSERT_FALSE(expected.empty());
    imgseek_search_options o = Options(0.3, colour ? IMGSEEK_COLOR : IMGSEEK_GRAY);
    o.mask_kind = IMGSEEK_MASK_ALPHA;
    const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed);
    for (bool bgra : {false, true}) {
      const std::vector<std::uint8_t> bytes = WithAlpha(templ, alpha, bgra);
      imgseek_image ti{};
      ti.data = bytes.data(), ti.format = bgra ? IMGSEEK_BGRA32 : IMGSEEK_RGBA32,
      ti.width = templ.width, ti.height = templ.height;
      ExpectSame(expected, Search(s.image, ti, &o));
    }
    // PNG keeps alpha last after red, green and blue, so the RGBA order is the one to encode.
    const Bytes png = EncodePng(WithAlpha(templ, alpha, false), templ.width, templ.height, 4);
    ExpectSame(expected, Search(s.image, Encoded(png), &o));
  }
}

TEST(SearchModes, RegionAndLimitCombineWithTheModes) {
  const RgbPicture source = TexturedRgb(80, 60, 12), templ = source.Crop(40, 30, 10, 8);
  const std::vector<double> scales = {0.9, 1.0, 1.1};
  // A threshold of -1 keeps weak placements too, so the list is longer than the limit of 3 set
  // further down.
  imgseek_search_options o = Options(-1, IMGSEEK_COLOR);
  o.scales = scales.data(), o.scale_count = 3;
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  // The same rectangle as the region below. The template's own place at (40, 30) becomes (15, 13)
  // in the crop and fits inside it, so the exact copy is among the results.
  const RgbPicture crop = source.Crop(25, 17, 40, 30);
  const auto expected =
      PlainModeSearch(PlainOf(crop, true), PlainOf(templ, true), scales, PlainThreshold(-1), 0.5);
  o.region_x = 25, o.region_y = 17, o.region_width = 40, o.region_height = 30;
  // The reference counts from the crop's corner, the interface from the source's, hence the shift
  // by 25 and 17.
  ExpectSame(expected, Search(s.image, t.image, &o), 25, 17);
  o.max_results = 3;
  const Answer some = Search(s.image, t.image, &o);
  ASSERT_EQ(3u, some.matches.size());
  // The limit cuts the finished list: the three entries must be the first three of the full
  // answer, in the same order.
  ExpectSame({expected.begin(), expected.begin() + 3}, some, 25, 17);
}

TEST(SearchModes, ScalesThatDoNotFitAreSkipped) {
  const RgbPicture source = TexturedRgb(30, 20, 5), templ = source.Crop(2, 2, 12, 8);
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  imgseek_search_options o = Options(0.5, IMGSEEK_COLOR);
  // At 3 the 12 x 8 template becomes 36 x 24, more than the 30 x 20 source holds, and 4 is larger
  // still. Beside a scale that fits, such a factor is passed over; when no factor fits, the search
  // answers IMGSEEK_TEMPLATE_LARGER.
  const double some[] = {1.0, 3.0}, none[] = {3.0, 4.0};
  o.scales = some, o.scale_count = 2;
  const Answer a = Search(s.image, t.image, &o);
  ASSERT_EQ(IMGSEEK_OK, a.status);
  for (const imgseek_match& m : a.matches) EXPECT_EQ(1.0, m.scale);
  o.scales = none;
  EXPECT_EQ(IMGSEEK_TEMPLATE_LARGER, Search(s.image, t.image, &o).status);
}

// A factor given again is searched once: the answer is the one for the list without repeats,
// in every mode and with an overlap rule that keeps everything (where every copy of a hit once
// came back) or the default one.
TEST(SearchModes, RepeatedScalesAnswerAsTheListWithoutRepeats) {
  const RgbPicture source = TexturedRgb(40, 30, 9), templ = source.Crop(5, 4, 10, 8);
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  const std::vector<double> thousandOnes(1000, 1.0);
  struct Row {
    std::vector<double> repeated, distinct;
  };
  // The last two rows also give their factors in another order than the distinct list, so the
  // answer may not depend on the order of the factors either.
  const Row rows[] = {
      {{1.0, 1.0}, {1.0}},
      {thousandOnes, {1.0}},
      {{1.5, 0.5, 1.0, 0.5, 1.5, 1.0, 1.0}, {0.5, 1.0, 1.5}},
      {{0.8, 1.25, 0.8}, {1.25, 0.8}},
  };
  for (const Row& row : rows)
    for (const std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR})
      for (const double overlap : {0.5, 1.0}) {
        SCOPED_TRACE(testing::Message() << row.repeated.size() << " factors, mode " << mode
                                        << ", overlap " << overlap);
        imgseek_search_options o = Options(0.3, mode);
        o.max_overlap = overlap;
        o.scales = row.distinct.data(),
        o.scale_count = static_cast<std::int32_t>(row.distinct.size());
        const Answer expected = Search(s.image, t.image, &o);
        // Only the list changes between the two searches. The expected answer comes from the
        // interface itself, so this checks repeats, not the scores as such.
        o.scales = row.repeated.data(),
        o.scale_count = static_cast<std::int32_t>(row.repeated.size());
        const Answer a = Search(s.image, t.image, &o);
        ASSERT_EQ(expected.status, a.status);
        ASSERT_EQ(expected.matches.size(), a.matches.size());
        for (std::size_t i = 0; i < a.matches.size(); ++i) {
          const imgseek_match &m = a.matches[i], &e = expected.matches[i];
          ASSERT_TRUE(m.x == e.x && m.y == e.y && m.width == e.width && m.height == e.height &&
                      m.scale == e.scale && SameBits(m.score, e.score))
              << "entry " << i;
        }
        EXPECT_TRUE(SameBits(expected.info.best_score, a.info.best_score));
        EXPECT_EQ(expected.info.best_x, a.info.best_x);
        EXPECT_EQ(expected.info.best_y, a.info.best_y);
      }
}

// A file whose header gives it no pixels (a PNM of width 0) as the template: undecodable in
// every mode, with and without scales (resizing it once read a null row), with the reason.
TEST(SearchModes, ATemplateWithoutPixelsIsUndecodable) {
  const RgbPicture source = TexturedRgb(30, 20, 5);
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed);
  const std::string pnm = "P5\n0 4\n255\n";
  // Built from the string's own length, so no terminating zero follows the header. It outlives the
  // loops, as each encoded image refers to it.
  const std::vector<unsigned char> file(pnm.begin(), pnm.end());
  const double scales[] = {1.0, 2.0};
  for (const std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR})
    for (const bool scaled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (scaled ? ", scales" : ""));
      imgseek_search_options o = Options(0.5, mode);
      if (scaled) o.scales = scales, o.scale_count = 2;
      const Answer a = Search(s.image, Encoded(file), &o);
      EXPECT_EQ(IMGSEEK_TEMPLATE_UNDECODABLE, a.status);
      EXPECT_NE(nullptr, std::strstr(a.info.reason, "no pixels")) << a.info.reason;
    }
}

TEST(SearchModes, BadOptionsAreInvalidArguments) {
  const RgbPicture source = TexturedRgb(30, 20, 5), templ = source.Crop(2, 2, 8, 6);
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  // The template is 8 x 6, so a fitting mask has 48 pixels. `small` is one column short: 7 x 6 =
  // 42.
  const std::vector<std::uint8_t> good(48, 255), empty(48, 0), small(42, 255);
  const imgseek_image goodMask = Gray8(good, 8, 6), emptyMask = Gray8(empty, 8, 6),
                      smallMask = Gray8(small, 7, 6);
  // Differs from the good mask in its format alone. Its data holds 48 bytes where 8 x 6 RGB pixels
  // would need 144, so the refusal has to come before the pixels are read.
  imgseek_image rgbMask = goodMask;
  rgbMask.format = IMGSEEK_RGB24;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The NaN comes second, behind a valid factor, so a check of the first entry alone would let it
  // through.
  const double lowScale[] = {0.09}, highScale[] = {10.01}, nanScale[] = {1.0, nan},
               edges[] = {0.1, 10.0};
  struct Row {
    const char* what;
    void (*set)(imgseek_search_options&);
  };
  // The rows hold plain function pointers, so their lambdas cannot capture. Statics can be used
  // without capturing and carry the addresses in. They point at locals of this test and are valid
  // only while it runs.
  static const imgseek_image* sEmpty;
  static const imgseek_image* sSmall;
  static const imgseek_image* sRgb;
  static const double *sLow, *sHigh, *sNan;
  sEmpty = &emptyMask, sSmall = &smallMask, sRgb = &rgbMask, sLow = lowScale, sHigh = highScale,
  sNan = nanScale;
  const Row rows[] = {
      {"mode 2", [](imgseek_search_options& o) { o.mode = 2; }},
      {"mode -1", [](imgseek_search_options& o) { o.mode = -1; }},
      {"mask kind 3", [](imgseek_search_options& o) { o.mask_kind = 3; }},
      {"image mask, null", [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_IMAGE; }},
      {"image mask of another size",
       [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = sSmall; }},
      {"image mask not GRAY8",
       [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = sRgb; }},
      {"image mask with no pixel",
       [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = sEmpty; }},
      {"alpha of a template without alpha",
       [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_ALPHA; }},
      {"scale below 0.1", [](imgseek_search_options& o) { o.scales = sLow, o.scale_count = 1; }},
      {"scale above 10", [](imgseek_search_options& o) { o.scales = sHigh, o.scale_count = 1; }},
      {"scale NaN", [](imgseek_search_options& o) { o.scales = sNan, o.scale_count = 2; }},
      {"negative scale count",
       [](imgseek_search_options& o) { o.scales = sLow, o.scale_count = -1; }},
      {"scale count with null scales", [](imgseek_search_options& o) { o.scale_count = 2; }},
      {"scales with count 0",
       [](imgseek_search_options& o) { o.scales = sHigh, o.scale_count = 0; }},
  };
  for (const Row& r : rows)
    for (std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR}) {
      SCOPED_TRACE(testing::Message() << r.what << ", mode " << mode);
      imgseek_search_options o = Options(0.5, mode);
      r.set(o);
      const Answer a = Search(s.image, t.image, &o);
      EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, a.status);
      // A refused call reports NaN as best_score, which cannot be mistaken for a real score such
      // as 0 or -1.
      EXPECT_TRUE(std::isnan(a.info.best_score));
    }
  // The ends of the range are scales; a mask with pixels is a mask.
  imgseek_search_options o = Options(-1);
  // Only acceptance of the two ends is checked. At 10 the template would be 80 x 60 against a
  // source of 30 x 20, so which other status comes back is left open.
  o.scales = edges, o.scale_count = 2;
  EXPECT_NE(IMGSEEK_INVALID_ARGUMENT, Search(s.image, t.image, &o).status);
  o = Options(-1);
  o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = &goodMask;
  EXPECT_EQ(IMGSEEK_OK, Search(s.image, t.image, &o).status);
  // A mask given without its kind is not read.
  o = Options(-1);
  // This mask has the wrong size and would be refused under IMGSEEK_MASK_IMAGE. IMGSEEK_OK shows
  // that the kind decides whether it is looked at.
  o.mask = &smallMask;
  EXPECT_EQ(IMGSEEK_OK, Search(s.image, t.image, &o).status);
}

// A caller whose struct ends before the modes gets the grey search, whatever lies after it.
TEST(SearchModes, AnOlderStructSizeReadsNoModeField) {
  const RgbPicture source = TexturedRgb(40, 30, 6), templ = source.Crop(3, 4, 9, 7);
  const PixelBuffer s = Lay(source, IMGSEEK_RGB24, RowOrder::Packed),
                    t = Lay(templ, IMGSEEK_RGB24, RowOrder::Packed);
  imgseek_search_options o = Options(0.2);
  const Answer expected = Search(s.image, t.image, &o);
  // Fills everything from `mode` to the end with 0x7F, which leaves an unknown mode and mask kind
  // and two pointers to nowhere. Reading any of them would change the status or crash.
  std::memset(reinterpret_cast<unsigned char*>(&o) + offsetof(imgseek_search_options, mode), 0x7F,
              sizeof o - offsetof(imgseek_search_options, mode));
  // Set after the fill and equal to the offset of `mode`, so the struct claims to end right before
  // it. The earlier fields, the threshold of 0.2 among them, still count, and the answer must
  // match the first one byte for byte.
  o.size = offsetof(imgseek_search_options, mode);
  const Answer a = Search(s.image, t.image, &o);
  ASSERT_EQ(expected.status, a.status);
  ASSERT_EQ(expected.matches.size(), a.matches.size());
  for (std::size_t i = 0; i < a.matches.size(); ++i)
    EXPECT_EQ(0, std::memcmp(&expected.matches[i], &a.matches[i], sizeof a.matches[i])) << i;
}

}  // namespace
}  // namespace imgseek::test
