// imgseek_search against MatchTemplateBytes and against its own rules: every pixel format and row
// order gives the encoded file's answer, limits and regions cut the full answer as described,
// every bad argument gives its status with nothing returned, and a pixel buffer is read only
// inside its rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"
#include "windows/struct_layout.h"

namespace imgseek::test {
namespace {

// Everything one imgseek_search call handed back, with the matches copied out so that tests can
// read them after the library's array is freed. The -1 status is overwritten by the call.
struct SearchAnswer {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
  imgseek_search_info info{};
};

// Makes one call, checks the rule that holds for every status other than OK, and returns copies.
// Null options are passed through as they are. Calls that need a null argument or an unusual info
// size can't go through here and call imgseek_search directly.
SearchAnswer Search(const imgseek_image& source, const imgseek_image& templ,
                    const imgseek_search_options* options) {
  SearchAnswer answer;
  // The size has to be filled in before the call: an info struct whose size is 0 is refused as an
  // invalid argument.
  answer.info.size = sizeof answer.info;
  // Junk start values. A failing call has to write null and 0 itself, because outputs left
  // untouched would fail the checks below.
  imgseek_match* matches = reinterpret_cast<imgseek_match*>(1);
  std::int32_t count = -1;
  answer.status = imgseek_search(&source, &templ, options, &matches, &count, &answer.info);
  if (answer.status != IMGSEEK_OK) {
    // IMGSEEK_NOT_FOUND lands here too, so a plain miss must also return no array and a zero
    // count.
    EXPECT_EQ(nullptr, matches) << "status " << answer.status;
    EXPECT_EQ(0, count) << "status " << answer.status;
  } else {
    answer.matches.assign(matches, matches + count);
  }
  // Reached for failed calls as well, where the pointer is expected to be null. It must stay after
  // the copy above.
  FreeMemory(matches);
  return answer;
}

// The matches as MatchTemplateBytes writes them.
std::optional<std::string> Text(const SearchAnswer& answer) {
  // Only a miss becomes nullopt. Any other failure leaves the matches empty and gives an empty
  // string, so an error is never mistaken for an expected miss.
  if (answer.status == IMGSEEK_NOT_FOUND) return std::nullopt;
  std::string text;
  for (const imgseek_match& m : answer.matches) {
    char entry[64];
    // An exact copy at column 20, row 30 prints as "20,30,1.0000", with "|" between entries.
    // Scores are rounded to four decimals, so smaller differences don't show in this text; tests
    // that need exact scores compare the doubles.
    std::snprintf(entry, sizeof entry, "%s%d,%d,%.4f", text.empty() ? "" : "|", m.x, m.y, m.score);
    text += entry;
  }
  return text;
}

imgseek_search_options Options(double threshold) {
  imgseek_search_options o;
  // Init comes first because it sets up the whole struct, including the size that the library
  // checks; the threshold is then the only departure from the defaults.
  imgseek_search_options_init(&o);
  o.threshold = threshold;
  return o;
}

struct Scene {
  RgbPicture source;
  RgbPicture templ;
};

// The tests pick scenes by index, so the order matters: 0 is the 12x9 crop taken at 20,30, and 3
// is the one whose template comes from the other picture. The rest are edge cases: a crop at the
// top left corner, a crop flush with the right and bottom edges (30+11=41, 20+17=37), and a
// picture searched in itself, which leaves a single placement.
std::vector<Scene> Scenes() {
  const RgbPicture a = TexturedRgb(90, 70, 3), b = TexturedRgb(41, 37, 9);
  return {{a, a.Crop(20, 30, 12, 9)},
          {a, a.Crop(0, 0, 33, 17)},
          {b, b.Crop(30, 20, 11, 17)},
          {b, a.Crop(5, 5, 8, 8)},
          {a, a}};
}

const std::int32_t kFormats[] = {IMGSEEK_GRAY8, IMGSEEK_RGB24, IMGSEEK_BGR24, IMGSEEK_RGBA32,
                                 IMGSEEK_BGRA32};
const RowOrder kOrders[] = {RowOrder::Packed, RowOrder::Padded, RowOrder::BottomUp};

TEST(Search, DefaultsGiveTheOriginalAnswerForFilesAndEveryPixelLayout) {
  for (const Scene& scene : Scenes()) {
    const Bytes sourceFile =
        EncodePng(scene.source.rgb, scene.source.width, scene.source.height, 3);
    const Bytes templFile = EncodePng(scene.templ.rgb, scene.templ.width, scene.templ.height, 3);
    // The range covers hits and misses alike: -1 gives long lists, while 0.999 is too strict for
    // the scene without a copy.
    for (double threshold : {-1.0, 0.3, 0.9, 0.999}) {
      // Worked out once per threshold from the encoded files; each pixel layout below must
      // reproduce this same text.
      const auto expected = Match(sourceFile, templFile, threshold);
      const imgseek_search_options o = Options(threshold);
      SCOPED_TRACE(testing::Message()
                   << scene.source.width << "x" << scene.source.height << " / " << scene.templ.width
                   << "x" << scene.templ.height << ", threshold " << threshold);
      EXPECT_EQ(expected, Text(Search(Encoded(sourceFile), Encoded(templFile), &o)));
      for (std::int32_t format : kFormats)
        for (RowOrder order : kOrders) {
          const PixelBuffer source = Lay(scene.source, format, order);
          // The template takes the table entry two past the source's format value, wrapping at 5,
          // so value 4 picks entry 1, RGB24. With the constants numbered in table order, the two
          // images of a call always differ in format, which shows that each is converted by its
          // own format.
          const PixelBuffer templ = Lay(scene.templ, kFormats[(format + 2) % 5], order);
          EXPECT_EQ(expected, Text(Search(source.image, templ.image, &o)))
              << "format " << format << ", order " << static_cast<int>(order);
        }
    }
  }
  // Null options are the defaults (threshold 0.9).
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_BGRA32, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  const Bytes sourceFile = EncodePng(scene.source.rgb, scene.source.width, scene.source.height, 3);
  const Bytes templFile = EncodePng(scene.templ.rgb, scene.templ.width, scene.templ.height, 3);
  // The reference gets 0.9 explicitly while the search gets no options, so a changed default
  // threshold would show up here.
  EXPECT_EQ(Match(sourceFile, templFile, 0.9), Text(Search(source.image, templ.image, nullptr)));
}

TEST(Search, MatchesCarryTheTemplateSizeAndScaleOne) {
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_RGB24, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_RGB24, RowOrder::Packed);
  const SearchAnswer answer = Search(source.image, templ.image, nullptr);
  // These two must stop the test on failure, since the lines below index the first match.
  ASSERT_EQ(IMGSEEK_OK, answer.status);
  ASSERT_FALSE(answer.matches.empty());
  EXPECT_EQ(20, answer.matches[0].x);
  EXPECT_EQ(30, answer.matches[0].y);
  EXPECT_EQ(12, answer.matches[0].width);
  EXPECT_EQ(9, answer.matches[0].height);
  EXPECT_EQ(1.0, answer.matches[0].scale);
  // The template is an exact copy, so its score is 1 apart from floating-point rounding.
  EXPECT_NEAR(1.0, answer.matches[0].score, 1e-12);
  // Exact equality is intended: the best score in the info is the same value as that of the first
  // match, so the list starts with the best placement.
  EXPECT_EQ(answer.matches[0].score, answer.info.best_score);
  EXPECT_EQ(20, answer.info.best_x);
  EXPECT_EQ(30, answer.info.best_y);
}

TEST(Search, LimitTakesTheFirstOfTheFullList) {
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_GRAY8, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  imgseek_search_options o = Options(-1.0);
  const SearchAnswer all = Search(source.image, templ.image, &o);
  // Guards the test itself: with five matches or fewer, the limit of 5 would cut nothing.
  ASSERT_GT(all.matches.size(), 5u);
  // The last two limits are the exact length of the list and three more than it; both must return
  // the whole list without padding or an error.
  for (int limit :
       {1, 2, 5, static_cast<int>(all.matches.size()), static_cast<int>(all.matches.size()) + 3}) {
    o.max_results = limit;
    const SearchAnswer some = Search(source.image, templ.image, &o);
    ASSERT_EQ(std::min<std::size_t>(limit, all.matches.size()), some.matches.size());
    // Comparing bytes means that even a last-bit change in a score fails. A limit may shorten the
    // list but not reorder or rescore it.
    EXPECT_EQ(0, std::memcmp(all.matches.data(), some.matches.data(),
                             some.matches.size() * sizeof(imgseek_match)));
  }
}

TEST(Search, OverlapRuleIsAnOption) {
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_GRAY8, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  imgseek_search_options o = Options(0.2);
  // Starting at 0 lets the first and strictest rule return any number of matches; each later count
  // is held against the one before.
  std::size_t previous = 0;
  for (double overlap : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    o.max_overlap = overlap;
    const SearchAnswer answer = Search(source.image, templ.image, &o);
    ASSERT_EQ(IMGSEEK_OK, answer.status);
    EXPECT_GE(answer.matches.size(), previous) << "a looser rule keeps at least as many";
    previous = answer.matches.size();
  }
  o.max_overlap = 1.0;
  o.max_results = 0;
  const SearchAnswer every = Search(source.image, templ.image, &o);
  o.max_overlap = 0.5;
  o.threshold = -1.0;
  // The comparisons in the loop would hold even if every count were 1, so this asks for at least
  // two matches at overlap 1.0 and threshold 0.2.
  EXPECT_GT(every.matches.size(), 1u);
}

TEST(Search, ARegionAnswersAsItsCropSearchedAloneShiftedBack) {
  const RgbPicture picture = TexturedRgb(120, 80, 21);
  const RgbPicture templ = picture.Crop(70, 40, 10, 8);
  const PixelBuffer whole = Lay(picture, IMGSEEK_BGRA32, RowOrder::Padded);
  const PixelBuffer t = Lay(templ, IMGSEEK_BGRA32, RowOrder::Packed);
  struct Region {
    int x, y, w, h;      // as asked
    int cx, cy, cw, ch;  // after clipping to the source
  };
  // Worked clipping: the region at -10,-5 of 90x60 ends at column 80 and row 55, so 80x55 from the
  // origin remains. The one at 100,70 runs past the 120x80 picture and keeps 20x10. The last
  // leaves one pixel around the template's own place, which gives 3x3 placements.
  const Region regions[] = {
      {60, 30, 40, 30, 60, 30, 40, 30},   {-10, -5, 90, 60, 0, 0, 80, 55},
      {100, 70, 50, 50, 100, 70, 20, 10}, {0, 0, 120, 80, 0, 0, 120, 80},
      {69, 39, 12, 10, 69, 39, 12, 10},
  };
  for (double threshold : {-1.0, 0.5, 0.95}) {
    for (const Region& r : regions) {
      imgseek_search_options o = Options(threshold);
      o.region_x = r.x, o.region_y = r.y, o.region_width = r.w, o.region_height = r.h;
      const SearchAnswer inRegion = Search(whole.image, t.image, &o);
      // The crop is packed while the whole picture has padded rows, so the region search must step
      // by the full picture's stride to reach the same pixels.
      const PixelBuffer crop =
          Lay(picture.Crop(r.cx, r.cy, r.cw, r.ch), IMGSEEK_BGRA32, RowOrder::Packed);
      const imgseek_search_options plain = Options(threshold);
      SearchAnswer alone = Search(crop.image, t.image, &plain);
      SCOPED_TRACE(testing::Message() << "region " << r.x << "," << r.y << " " << r.w << "x" << r.h
                                      << ", threshold " << threshold);
      // Both searches may miss, as when the region lies away from the template and the threshold
      // is high; then the statuses must agree and the lists are empty.
      ASSERT_EQ(alone.status, inRegion.status);
      ASSERT_EQ(alone.matches.size(), inRegion.matches.size());
      for (std::size_t i = 0; i < alone.matches.size(); ++i) {
        EXPECT_EQ(alone.matches[i].x + r.cx, inRegion.matches[i].x);
        EXPECT_EQ(alone.matches[i].y + r.cy, inRegion.matches[i].y);
        // Scores must be equal to the last bit, so pixels outside the region may not influence
        // them, not even through rounding.
        EXPECT_EQ(alone.matches[i].score, inRegion.matches[i].score);
      }
      // Only a real position can be shifted, so a negative best column is left out of the
      // comparison.
      if (alone.info.best_x >= 0) {
        EXPECT_EQ(alone.info.best_x + r.cx, inRegion.info.best_x);
      }
    }
  }
}

TEST(Search, AMissReportsHowCloseTheBestPlacementCame) {
  const Scene scene = Scenes()[3];  // a template from another picture: no copy in the source
  const PixelBuffer source = Lay(scene.source, IMGSEEK_GRAY8, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  imgseek_search_options o = Options(-1.0);
  o.max_overlap = 1.0;
  // With the lowest threshold and overlap fully allowed, the first entry is the best placement of
  // all, which is what the miss below has to report.
  const SearchAnswer all = Search(source.image, templ.image, &o);
  ASSERT_EQ(IMGSEEK_OK, all.status);
  o = Options(0.999);
  const SearchAnswer miss = Search(source.image, templ.image, &o);
  ASSERT_EQ(IMGSEEK_NOT_FOUND, miss.status);
  EXPECT_EQ(all.matches[0].score, miss.info.best_score);
  EXPECT_EQ(all.matches[0].x, miss.info.best_x);
  EXPECT_EQ(all.matches[0].y, miss.info.best_y);
  // The reason text stays empty for an ordinary miss; it is filled when an image can't be decoded.
  EXPECT_STREQ("", miss.info.reason);

  // A flat source: no placement can be scored.
  RgbPicture flat = scene.source;
  std::fill(flat.rgb.begin(), flat.rgb.end(), 90);
  const PixelBuffer flatSource = Lay(flat, IMGSEEK_GRAY8, RowOrder::Packed);
  const SearchAnswer none = Search(flatSource.image, templ.image, &o);
  EXPECT_EQ(IMGSEEK_NOT_FOUND, none.status);
  // NaN never compares equal to anything, itself included, so the check has to be isnan.
  EXPECT_TRUE(std::isnan(none.info.best_score));
}

TEST(Search, TheThreadsOfOneCallChangeNothing) {
  const RgbPicture picture = TexturedRgb(300, 200, 4);
  const PixelBuffer source = Lay(picture, IMGSEEK_BGRA32, RowOrder::Packed);
  const PixelBuffer templ = Lay(picture.Crop(100, 50, 24, 24), IMGSEEK_BGRA32, RowOrder::Packed);
  imgseek_search_options o = Options(0.3);
  const auto reference = Text(Search(source.image, templ.image, &o));
  // Without this, a miss in every run would count as agreement and the loop would prove nothing.
  ASSERT_TRUE(reference.has_value());
  for (int threads : {1, 2, 3, 8}) {
    o.threads = threads;
    EXPECT_EQ(reference, Text(Search(source.image, templ.image, &o))) << threads << " threads";
  }
}

TEST(Search, BuffersAreReadOnlyInsideTheirRows) {
  // Each buffer ends (or starts) exactly at a page the process may not touch: one byte read
  // beyond the rows faults.
  const RgbPicture picture = TexturedRgb(61, 23, 8);
  const RgbPicture crop = picture.Crop(13, 7, 9, 5);
  for (std::int32_t format : kFormats)
    for (RowOrder order : kOrders)
      for (bool atStart : {false, true}) {
        const GuardedBuffer source(Lay(picture, format, order), atStart);
        // The template is guarded at the opposite end from the source. Over both values of
        // atStart, each image is tried with the forbidden page on either side.
        const GuardedBuffer templ(Lay(crop, format, order), !atStart);
        const imgseek_search_options o = Options(0.99);
        const SearchAnswer answer = Search(source.image(), templ.image(), &o);
        ASSERT_EQ(IMGSEEK_OK, answer.status) << format;
        // The crop was cut at 13,7, so a correct first match also shows that the rows were read in
        // the right order, not merely within bounds.
        EXPECT_EQ(13, answer.matches[0].x);
        EXPECT_EQ(7, answer.matches[0].y);
      }
}

TEST(Search, EveryBadArgumentGivesItsStatusAndNothingElse) {
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_GRAY8, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  const Bytes png = EncodePng(scene.source.rgb, scene.source.width, scene.source.height, 3);
  // A PNG signature takes 8 bytes and the header chunk 25, so 60 bytes keep the picture's size
  // readable but cut off its data.
  const Bytes corrupt(png.begin(), png.begin() + 60);
  const RgbPicture large = TexturedRgb(100, 80, 2);
  const Bytes bigger = EncodePng(large.rgb, large.width, large.height, 3);
  const Bytes rle = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,
                     0,   4,   0, 0, 0, 4, 0, 0, 0, 1, 0,  8, 0, 1, 0,  0, 0};

  // One row is one call. The images are held by value, so an edit stays in its row, and a null
  // change leaves the options at threshold 0.9.
  struct Case {
    const char* what;
    std::int32_t status;
    imgseek_image source, templ;
    void (*change)(imgseek_search_options&);
  };
  // Takes the image by value and returns the edited copy, so the valid images shared by the rows
  // stay intact.
  auto with = [](imgseek_image image, void (*edit)(imgseek_image&)) {
    edit(image);
    return image;
  };
  const imgseek_image s = source.image, t = templ.image;
  // Each row breaks one thing and keeps the rest valid, so the status can be pinned to a cause.
  // The budget is inclusive: the 90x70 source is refused at 6299 pixels, but passes at 6300 in the
  // row where the 100x80 template, with 8000, is the one refused.
  const Case cases[] = {
      {"null source data", IMGSEEK_INVALID_ARGUMENT,
       with(s, [](imgseek_image& i) { i.data = nullptr; }), t, nullptr},
      {"unknown format", IMGSEEK_INVALID_ARGUMENT, with(s, [](imgseek_image& i) { i.format = 6; }),
       t, nullptr},
      {"negative format", IMGSEEK_INVALID_ARGUMENT, s,
       with(t, [](imgseek_image& i) { i.format = -1; }), nullptr},
      {"width 0", IMGSEEK_INVALID_ARGUMENT, with(s, [](imgseek_image& i) { i.width = 0; }), t,
       nullptr},
      {"negative height", IMGSEEK_INVALID_ARGUMENT, s,
       with(t, [](imgseek_image& i) { i.height = -3; }), nullptr},
      {"stride below the row", IMGSEEK_INVALID_ARGUMENT,
       with(s, [](imgseek_image& i) { i.stride = i.width - 1; }), t, nullptr},
      {"negative stride below the row", IMGSEEK_INVALID_ARGUMENT,
       with(s, [](imgseek_image& i) { i.stride = 1 - i.width; }), t, nullptr},
      {"width times height overflows", IMGSEEK_SOURCE_TOO_LARGE,
       with(s,
            [](imgseek_image& i) {
              // The product is 2^60, which doesn't fit in 32 bits. The data still points to the
              // small picture, so the call must refuse by size before it reads any pixels.
              i.width = 1 << 30;
              i.height = 1 << 30;
              // A stride left over from the small picture could be below the new row length and
              // give IMGSEEK_INVALID_ARGUMENT instead of the status wanted here.
              i.stride = 0;
            }),
       t, nullptr},
      {"encoded length 0", IMGSEEK_INVALID_ARGUMENT, Encoded(png), t, nullptr},
      {"threshold NaN", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.threshold = std::nan(""); }},
      {"negative limit", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.max_results = -1; }},
      {"overlap above 1", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.max_overlap = 1.5; }},
      {"negative overlap", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.max_overlap = -0.1; }},
      {"negative threads", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.threads = -2; }},
      {"negative budget", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.max_pixels = -1; }},
      {"options size 0", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.size = 0; }},
      {"region of negative width", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.region_width = -4; }},
      {"region without height", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) { o.region_width = 10; }},
      {"region outside the source", IMGSEEK_INVALID_ARGUMENT, s, t,
       [](imgseek_search_options& o) {
         // The source is 90 wide, so clipping leaves nothing of this region. That is an error,
         // unlike a region that is only partly outside.
         o.region_x = 500, o.region_y = 0, o.region_width = 10, o.region_height = 10;
       }},
      {"template larger than the region", IMGSEEK_TEMPLATE_LARGER, s, t,
       [](imgseek_search_options& o) {
         // The template is 12x9: this region is one column too narrow though high enough, so
         // failing in one direction is sufficient.
         o.region_x = 0, o.region_y = 0, o.region_width = 11, o.region_height = 50;
       }},
      {"template larger than the source", IMGSEEK_TEMPLATE_LARGER, t, s, nullptr},
      {"source above the budget", IMGSEEK_SOURCE_TOO_LARGE, s, t,
       [](imgseek_search_options& o) { o.max_pixels = 90 * 70 - 1; }},
      {"template above the budget", IMGSEEK_TEMPLATE_TOO_LARGE, Encoded(png), Encoded(bigger),
       [](imgseek_search_options& o) { o.max_pixels = 90 * 70; }},
      {"encoded source above the budget", IMGSEEK_SOURCE_TOO_LARGE, Encoded(png), t,
       [](imgseek_search_options& o) { o.max_pixels = 100; }},
      {"corrupt source", IMGSEEK_SOURCE_UNDECODABLE, Encoded(corrupt), t, nullptr},
      {"corrupt template", IMGSEEK_TEMPLATE_UNDECODABLE, s, Encoded(corrupt), nullptr},
      {"run-length BMP template", IMGSEEK_TEMPLATE_UNDECODABLE, s, Encoded(rle), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    imgseek_search_options o = Options(0.9);
    if (c.change != nullptr) c.change(o);
    imgseek_image sourceImage = c.source, templImage = c.templ;
    // This row's table entry holds a valid image, and the zero length is applied here by matching
    // the row's text. Renaming the row without changing this line would turn it into a valid
    // search, and the expected status would no longer come.
    if (std::strcmp(c.what, "encoded length 0") == 0) sourceImage.length = 0;
    const SearchAnswer answer = Search(sourceImage, templImage, &o);
    EXPECT_EQ(c.status, answer.status);
    if (c.status == IMGSEEK_SOURCE_UNDECODABLE || c.status == IMGSEEK_TEMPLATE_UNDECODABLE) {
      EXPECT_STRNE("", answer.info.reason);
    }
  }
  // The run-length BMP says so; a template too large for the source names both sizes.
  const imgseek_search_options o = Options(0.9);
  EXPECT_STREQ("BMP RLE", Search(s, Encoded(rle), &o).info.reason);
  // The roles are swapped, so the 12x9 crop is the source and the 90x70 picture the template. The
  // sizes must be reported although the search was refused.
  const SearchAnswer larger = Search(t, s, &o);
  EXPECT_EQ(12, larger.info.source_width);
  EXPECT_EQ(9, larger.info.source_height);
  EXPECT_EQ(90, larger.info.template_width);
  EXPECT_EQ(70, larger.info.template_height);

  // Null pointers among the call's own arguments.
  imgseek_match* matches = nullptr;
  // A nonzero start value shows that the count is reset even when the source pointer is null.
  std::int32_t count = 7;
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT,
            imgseek_search(nullptr, &t, nullptr, &matches, &count, nullptr));
  EXPECT_EQ(0, count);
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT,
            imgseek_search(&s, nullptr, nullptr, &matches, &count, nullptr));
  // Each output pointer is required on its own, while null options and a null info are allowed, as
  // the successful calls and these rows pass them.
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_search(&s, &t, nullptr, nullptr, &count, nullptr));
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_search(&s, &t, nullptr, &matches, nullptr, nullptr));
  imgseek_search_info info{};
  info.size = 0;
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_search(&s, &t, nullptr, &matches, &count, &info));
  // Every call above failed, so no array was handed out and there is nothing to free.
  EXPECT_EQ(nullptr, matches);
}

TEST(Search, OptionsAreReadUpToTheCallersSize) {
  const Scene scene = Scenes()[0];
  const PixelBuffer source = Lay(scene.source, IMGSEEK_GRAY8, RowOrder::Packed);
  const PixelBuffer templ = Lay(scene.templ, IMGSEEK_GRAY8, RowOrder::Packed);
  imgseek_search_options full = Options(0.2);
  const SearchAnswer expected = Search(source.image, templ.image, &full);

  // An older caller's struct: threshold only; whatever follows in memory is not read.
  imgseek_search_options older = Options(0.2);
  // The size ends just before max_results, so the library must take that field and those after it
  // from its defaults.
  older.size = offsetof(imgseek_search_options, max_results);
  older.max_results = -5;  // would be invalid if read
  // A negative region width is refused when read, as the argument table shows, so reading this
  // field would turn the expected matches into an error.
  older.region_width = -1;
  EXPECT_EQ(Text(expected), Text(Search(source.image, templ.image, &older)));

  // A newer caller's larger struct: the known fields are read, the rest ignored.
  struct Newer {
    // It must be the first member, so that a pointer to the known part is also the start of the
    // larger struct.
    imgseek_search_options known;
    double future[4];
  } newer{};
  newer.known = Options(0.2);
  // Has to follow the assignment above, which brings in the size of the known struct.
  newer.known.size = sizeof newer;
  EXPECT_EQ(Text(expected), Text(Search(source.image, templ.image, &newer.known)));

  // A smaller info struct is written only up to its size.
  struct {
    imgseek_search_info info;
    unsigned char after[8];
  } small{};
  // The fill comes before the size is set, since it would otherwise overwrite it. Any byte that
  // later differs from 0xCC was written by the call.
  std::memset(&small, 0xCC, sizeof small);
  small.info.size = offsetof(imgseek_search_info, best_x);
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  // Called directly because Search always announces the full info size.
  ASSERT_EQ(IMGSEEK_OK,
            imgseek_search(&source.image, &templ.image, &full, &matches, &count, &small.info));
  FreeMemory(matches);
  // The best score lies before the cut, so it is still delivered; a short struct loses only the
  // fields past its size.
  EXPECT_EQ(expected.info.best_score, small.info.best_score);
  const unsigned char* untouched =
      reinterpret_cast<const unsigned char*>(&small.info) + offsetof(imgseek_search_info, best_x);
  for (std::size_t i = 0; i < sizeof(imgseek_search_info) - offsetof(imgseek_search_info, best_x);
       ++i)
    ASSERT_EQ(0xCC, untouched[i]) << "byte " << i << " past the caller's size was written";
}

TEST(Layout, EveryFieldSitsWhereCallersDeclareIt) {
  // Non-fatal checks, so one run names every misplaced field. Callers compiled against the
  // declared positions would read wrong values without any error if a field moved.
  for (const layout::Field& f : layout::Fields()) EXPECT_EQ(f.expected, f.actual) << f.name;
}

TEST(Version, RunTimeVersionIsTheHeaders) {
  // The macro is fixed when this test is compiled and the function answers from the library it
  // runs with, so a header and library that don't belong together are caught.
  EXPECT_EQ(static_cast<std::uint32_t>(IMGSEEK_VERSION_NUMBER), imgseek_version());
  EXPECT_STREQ(IMGSEEK_VERSION_STRING, imgseek_version_string());
  char text[32];
  // The number holds major from bit 16 up, minor in bits 8 to 15 and patch in the low 8. Version
  // 1.2.3 would be 66051: shifted by 16 it gives 1, shifted by 8 it gives 258, whose low byte is
  // 2, and its own low byte is 3.
  std::snprintf(text, sizeof text, "%u.%u.%u", imgseek_version() >> 16,
                (imgseek_version() >> 8) & 255, imgseek_version() & 255);
  EXPECT_STREQ(text, imgseek_version_string());
  // The range starts at -1 to show that a value outside the known statuses still gets a usable
  // sentence, not null.
  for (std::int32_t status = -1; status <= 9; ++status) {
    const char* sentence = imgseek_status_text(status);
    ASSERT_NE(nullptr, sentence);
    EXPECT_GT(std::strlen(sentence), 10u);
    if (status >= 0 && status <= 9) {
      // 99 stands for an unknown status, so each of 0 to 9 must have its own wording and not the
      // fallback text.
      EXPECT_STRNE(imgseek_status_text(99), sentence);
    }
  }
}

}  // namespace
}  // namespace imgseek::test
