// A colour source is reduced to grey inside the scan that reads it, band by band: its answers
// are those of its grey picture given as GRAY8, bit for bit, whichever strategy the plan picks
// (direct, pruned, transforms), on any team, in any region, with or without the best placement.
// A prepared source reduces it while it copies the rows, on the team, and answers the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "imgseek.h"
#include "match/core/template_stats.h"
#include "match/kernels/match_kernels.h"
#include "match/plan/scan_plan.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

struct Answer {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
  imgseek_search_info info{};
};

Answer Search(const imgseek_image& source, const imgseek_image& templ,
              const imgseek_search_options& o, bool withInfo) {
  Answer a;
  a.info.size = sizeof a.info;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  a.status = imgseek_search(&source, &templ, &o, &matches, &count, withInfo ? &a.info : nullptr);
  if (matches != nullptr) a.matches.assign(matches, matches + count);
  FreeMemory(matches);
  return a;
}

void ExpectSame(const Answer& expected, const Answer& actual) {
  ASSERT_EQ(expected.status, actual.status);
  ASSERT_EQ(expected.matches.size(), actual.matches.size());
  // The first match that differs, if any.
  for (std::size_t i = 0; i < expected.matches.size(); ++i)
    ASSERT_EQ(0, std::memcmp(&expected.matches[i], &actual.matches[i], sizeof(imgseek_match)))
        << "match " << i << " of " << expected.matches.size();
  // Field by field: the struct has padding, which nothing writes.
  const imgseek_search_info &e = expected.info, &a = actual.info;
  EXPECT_EQ(0, std::memcmp(&e.best_score, &a.best_score, sizeof e.best_score));
  EXPECT_EQ(e.best_x, a.best_x);
  EXPECT_EQ(e.best_y, a.best_y);
  EXPECT_STREQ(e.reason, a.reason);
  EXPECT_EQ(e.source_width, a.source_width);
  EXPECT_EQ(e.source_height, a.source_height);
  EXPECT_EQ(e.template_width, a.template_width);
  EXPECT_EQ(e.template_height, a.template_height);
}

// The strategy the plan picks for a grey search of the case, as the search does.
ScanStrategy StrategyOf(const PixelBuffer& source, const PixelBuffer& templ, double threshold,
                        bool withInfo, std::int32_t threads) {
  BestPlacement best;
  ScanInput in{{source.image.data ? static_cast<const std::uint8_t*>(source.image.data) : nullptr,
                source.image.width, source.image.height, source.image.width},
               static_cast<const std::uint8_t*>(templ.image.data),
               templ.image.width,
               templ.image.height,
               ComputeTemplateStats(static_cast<const std::uint8_t*>(templ.image.data),
                                    templ.image.width, templ.image.height),
               threshold,
               &ActiveMatchKernels()};
  in.best = withInfo ? &best : nullptr;
  return PlanGreyScan(in, threads).strategy;
}

TEST(ColourSource, AnswersAsItsGreyOnEveryStrategyTeamAndRegion) {
  // Two pictures of one size searched in turn: a row the scan read before it was reduced would
  // hold what the other picture's call left in the reused block, not this picture's grey, and
  // change the scores of the placements over it.
  struct Picture {
    RgbPicture rgb;
    PixelBuffer gray, colour[2];
  };
  std::vector<Picture> pictures;
  for (std::uint32_t seed : {17u, 18u}) {
    const RgbPicture rgb = TexturedRgb(420, 331, seed);
    pictures.push_back({rgb,
                        Lay(rgb, IMGSEEK_GRAY8, RowOrder::Packed),
                        {Lay(rgb, IMGSEEK_BGRA32, RowOrder::Padded),
                         Lay(rgb, IMGSEEK_RGB24, RowOrder::BottomUp)}});
  }
  struct Region {
    std::int32_t x, y, w, h;  // 0 x 0: the whole source
  };
  struct Size {
    std::int32_t w, h;
  };
  std::set<ScanStrategy> strategies;
  // Heights that end a band's rows at each offset into a block of reduced rows, and templates
  // large enough for the transforms.
  for (const Size& t : {Size{8, 8}, Size{24, 18}, Size{10, 26}, Size{150, 150}, Size{230, 210}})
    for (double threshold : {-1.0, 0.97})
      for (bool withInfo : {false, true})
        for (std::int32_t threads : {1, 3, 8})
          for (const Region& r : {Region{0, 0, 0, 0}, Region{5, 13, 400, 301}})
            for (const Picture& p : pictures) {
              const PixelBuffer templ =
                  Lay(p.rgb.Crop(300 - t.w, 310 - t.h, t.w, t.h), IMGSEEK_GRAY8, RowOrder::Packed);
              imgseek_search_options o;
              imgseek_search_options_init(&o);
              o.threshold = threshold;
              o.max_overlap = 1.0;  // with threshold -1: every placement's score
              o.threads = threads;
              o.region_x = r.x, o.region_y = r.y, o.region_width = r.w, o.region_height = r.h;
              strategies.insert(StrategyOf(p.gray, templ, threshold, withInfo, threads));
              const Answer expected = Search(p.gray.image, templ.image, o, withInfo);
              ASSERT_EQ(IMGSEEK_OK, expected.status);
              for (const PixelBuffer& source : p.colour) {
                SCOPED_TRACE(testing::Message()
                             << "format " << source.image.format << ", template " << t.w << "x"
                             << t.h << ", threshold " << threshold << ", info " << withInfo << ", "
                             << threads << " threads, region " << r.x << "," << r.y);
                ExpectSame(expected, Search(source.image, templ.image, o, withInfo));
              }
            }
  // The cases reach each kind of scan.
  EXPECT_TRUE(strategies.count(ScanStrategy::kDirect));
  EXPECT_TRUE(strategies.count(ScanStrategy::kPruned));
  EXPECT_TRUE(strategies.count(ScanStrategy::kFftTiles) ||
              strategies.count(ScanStrategy::kFftSplit));
}

TEST(ColourSource, APreparedColourSourceAnswersAsItsGrey) {
  // Two pictures in turn, for the reason above, their grey made before the loop (a grey block
  // freed just before the open would hold this picture's grey); rows enough for a team of
  // several.
  struct Picture {
    RgbPicture rgb;
    PixelBuffer gray, templ;
  };
  std::vector<Picture> pictures;
  for (std::uint32_t seed : {23u, 24u}) {
    const RgbPicture rgb = TexturedRgb(700, 501, seed);
    pictures.push_back({rgb, Lay(rgb, IMGSEEK_GRAY8, RowOrder::Packed),
                        Lay(rgb.Crop(400, 300, 24, 24), IMGSEEK_GRAY8, RowOrder::Packed)});
  }
  for (std::int32_t format : {IMGSEEK_BGRA32, IMGSEEK_RGB24})
    for (RowOrder order : {RowOrder::Padded, RowOrder::BottomUp})
      for (std::int32_t threads : {1, 4, 0})
        for (const Picture& p : pictures) {
          const PixelBuffer &gray = p.gray, &templ = p.templ;
          PixelBuffer colour = Lay(p.rgb, format, order);
          imgseek_search_options o;
          imgseek_search_options_init(&o);
          o.threshold = -1.0, o.max_overlap = 1.0, o.threads = threads;
          imgseek_source* source = nullptr;
          ASSERT_EQ(IMGSEEK_OK, imgseek_source_open(&colour.image, &o, &source));
          // The source keeps nothing of the caller's: a grey row reduced later would read this.
          std::fill(colour.bytes.begin(), colour.bytes.end(), 0x5A);
          Answer got;
          got.info.size = sizeof got.info;
          imgseek_match* matches = nullptr;
          std::int32_t count = 0;
          got.status = imgseek_source_search(source, &templ.image, &o, &matches, &count, &got.info);
          if (matches != nullptr) got.matches.assign(matches, matches + count);
          FreeMemory(matches);
          imgseek_source_close(source);
          SCOPED_TRACE(testing::Message()
                       << "format " << format << ", order " << static_cast<int>(order) << ", "
                       << threads << " threads");
          ExpectSame(Search(gray.image, templ.image, o, true), got);
        }
}

}  // namespace
}  // namespace imgseek::test
