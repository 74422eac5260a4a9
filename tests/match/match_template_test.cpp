// The template search through its export: worked examples, failures, and answers that do not
// depend on the thread count or on the kernel.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "imgseek.h"
#include "match/match_template.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/kernel_tables.h"

namespace imgseek::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Bytes GrayPng(const std::vector<std::uint8_t>& gray, int w, int h) {
  return EncodePng(gray, w, h, 1);
}

// Both images are encoded as PNG and go through the export, so decoding, scoring, thresholding and
// formatting are exercised together.
TEST(MatchTemplate, SmallImages) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> source;
    int sw, sh;
    std::vector<std::uint8_t> templ;
    int tw, th;
    double threshold;
    // No value means that no result text is expected at all, which differs from an empty string.
    std::optional<std::string> text;
  };
  const std::vector<std::uint8_t> flat(16, 9);
  // In the worked example the template 10,20 has mean 15 and deviations -5,+5. The window at 0 has
  // the same deviations and scores 50/50 = 1; the window at 1 holds 20,10, deviations +5,-5, and
  // scores -50/50 = -1. The two windows share one pixel of two, exactly half, and both stay in the
  // list.
  const Case cases[] = {
      {"worked example, threshold 0.5", {10, 20, 10}, 3, 1, {10, 20}, 2, 1, 0.5, "0,0,1.0000"},
      {"worked example, threshold -1: half overlap survives",
       {10, 20, 10},
       3,
       1,
       {10, 20},
       2,
       1,
       -1.0,
       "0,0,1.0000|1,0,-1.0000"},
      {"template as large as the source",
       {1, 2, 3, 4},
       2,
       2,
       {1, 2, 3, 4},
       2,
       2,
       0.9,
       "0,0,1.0000"},
      {"template wider than the source", {1, 2, 3, 4}, 2, 2, {1, 2, 3}, 3, 1, -1.0, std::nullopt},
      {"template taller than the source", {1, 2, 3, 4}, 2, 2, {1, 2, 3}, 1, 3, -1.0, std::nullopt},
      {"1 x 1 template: no window has variance", {1, 2, 3, 4}, 2, 2, {7}, 1, 1, -1.0, std::nullopt},
      {"flat source: never a candidate", flat, 4, 4, {1, 2, 3, 4}, 2, 2, -1.0, std::nullopt},
      {"flat template, threshold above 0",
       {1, 5, 1, 5, 1, 5},
       6,
       1,
       {3, 3},
       2,
       1,
       0.01,
       std::nullopt},
      {"NaN threshold", {10, 20, 10}, 3, 1, {10, 20}, 2, 1, kNaN, std::nullopt},
      {"nothing reaches the threshold", {10, 20, 10}, 3, 1, {20, 10}, 2, 1, 1.5, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.text,
              Match(GrayPng(c.source, c.sw, c.sh), GrayPng(c.templ, c.tw, c.th), c.threshold));
  }
}

// A template of 3,3 has no variance, yet the expected score is 0 and not a missing candidate,
// because each window of 1,5 or 5,1 does vary. With a threshold of 0.0 a score equal to the
// threshold must be let through.
TEST(MatchTemplate, FlatTemplateScoresZeroWhereTheWindowVaries) {
  // Five placements, each scoring 0; neighbours share exactly half the area, so all survive,
  // in an order the equal scores leave open.
  const auto text = Match(GrayPng({1, 5, 1, 5, 1, 5}, 6, 1), GrayPng({3, 3}, 2, 1), 0.0);
  ASSERT_TRUE(text.has_value());
  std::vector<std::string> entries;
  std::size_t start = 0;
  // Each pass stores the next bar's position, takes the text before it and restarts one past it.
  for (std::size_t bar; (bar = text->find('|', start)) != std::string::npos; start = bar + 1)
    entries.push_back(text->substr(start, bar - start));
  // No bar follows the last entry, so the loop ends without it and it is added here.
  entries.push_back(text->substr(start));
  // Sorting takes the open order out of the comparison; plain string order is enough as each x is
  // a single digit.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"0,0,0.0000", "1,0,0.0000", "2,0,0.0000", "3,0,0.0000",
                                      "4,0,0.0000"}),
            entries);
}

TEST(MatchTemplate, FindsCopiesAtTheirPosition) {
  struct Case {
    int sw, sh, x, y, tw, th;
  };
  // The third row touches the right edge, 57 + 33 = 90. In the last, 40,000 white pixels would
  // have a sum of squares of 40,000 x 65,025 = 2,601,000,000, above the signed 32-bit limit of
  // 2,147,483,647.
  const Case cases[] = {
      {64, 48, 37, 21, 8, 8},        // below a vector block
      {80, 60, 0, 0, 17, 5},         // one past a SSE2 block, top-left corner
      {90, 40, 57, 7, 33, 9},        // one past an AVX2 block, right edge
      {300, 240, 61, 33, 200, 200},  // 40,000 pixels: beyond 32-bit sums of white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th << " at " << c.x << "," << c.y);
    const auto source = TexturedGray(c.sw, c.sh, static_cast<std::uint32_t>(c.tw));
    const auto templ = CropGray(source, c.sw, c.x, c.y, c.tw, c.th);
    // The template is an exact crop, so its own position scores 1. Comparing the whole text also
    // fails the case if any second placement is reported at 0.99 or more.
    const auto text = Match(GrayPng(source, c.sw, c.sh), GrayPng(templ, c.tw, c.th), 0.99);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::to_string(c.x) + "," + std::to_string(c.y) + ",1.0000", *text);
  }
}

TEST(MatchTemplate, SameTextForAnyThreadCountAndKernel) {
  const int sw = 160, sh = 120;
  // A smooth scene gives many candidates with distinct scores at a low threshold.
  std::vector<std::uint8_t> source(static_cast<std::size_t>(sw) * sh);
  // The waves stay within 128 - 60 and 128 + 60 and the remainder adds 0 to 6, so values lie
  // between 68 and 194 and the cast to a byte cannot wrap.
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      source[static_cast<std::size_t>(y) * sw + x] = static_cast<std::uint8_t>(
          128 + 60 * std::sin(x * 0.21) * std::cos(y * 0.13) + (x * y) % 7);
  const auto templ = CropGray(source, sw, 50, 40, 19, 13);
  const Bytes src = GrayPng(source, sw, sh), tpl = GrayPng(templ, 19, 13);

  // The internal flow with a chosen kernel table, as the export runs it with the active one.
  auto matchWith = [&](const MatchKernels& kernels) -> std::optional<std::string> {
    // The returned text belongs to the caller: it is copied into a string first and then given
    // back through FreeMemory, which leaves nothing to release when the result is null.
    char* text = MatchTemplate(src.data(), static_cast<std::int32_t>(src.size()), tpl.data(),
                               static_cast<std::int32_t>(tpl.size()), 0.2, kernels);
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    FreeMemory(text);
    return copy;
  };
  // One thread with the portable kernels sets the reference that the other combinations must
  // equal, character for character.
  omp_set_num_threads(1);
  const auto reference = matchWith(PortableMatchKernels());
  // Without this check, runs that all returned nothing would compare equal and the test would pass
  // without testing any text.
  ASSERT_TRUE(reference.has_value());
  for (int threads : {1, 2, 7, omp_get_num_procs()}) {
    omp_set_num_threads(threads);
    EXPECT_EQ(reference, Match(src, tpl, 0.2)) << threads << " threads, the export";
    for (const MatchKernels* kernels : test::MatchKernelsHere())
      EXPECT_EQ(reference, matchWith(*kernels)) << threads << " threads, " << kernels->name;
  }
  // The thread count set here outlives the test, so it is put back to the number of processors for
  // the tests that run after it.
  omp_set_num_threads(omp_get_num_procs());
}

TEST(MatchTemplate, RejectsBadArgumentsBeforeReadingAnything) {
  // Both images are valid and the template fits the source, so in each case only the altered
  // argument can be the cause of a null result. The threshold of -1.0 used below rules out a null
  // that comes merely from low scores.
  const Bytes img = GrayPng({10, 20, 10}, 3, 1), tpl = GrayPng({10, 20}, 2, 1);
  const unsigned char* s = img.data();
  const unsigned char* t = tpl.data();
  const auto sl = static_cast<int32_t>(img.size()), tl = static_cast<int32_t>(tpl.size());
  struct Case {
    const char* what;
    const unsigned char* source;
    int32_t sourceLength;
    const unsigned char* templ;
    int32_t templateLength;
  };
  // Ten bytes keep the whole 8-byte PNG signature but end inside the first chunk's length.
  // Starting at t + 3 instead cuts into the signature itself, so the data is no longer
  // recognisable as PNG.
  const Case cases[] = {
      {"null source", nullptr, sl, t, tl}, {"null template", s, sl, nullptr, tl},
      {"source length 0", s, 0, t, tl},    {"source length negative", s, -5, t, tl},
      {"template length 0", s, sl, t, 0},  {"template length negative", s, sl, t, -1},
      {"truncated source", s, 10, t, tl},  {"source is not an image", t + 3, tl - 3, t, tl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nullptr,
              MatchTemplateBytes(c.source, c.sourceLength, c.templ, c.templateLength, -1.0));
  }
  const char sentence[] = "This is a short English sentence, not an image.";
  const auto* words = reinterpret_cast<const unsigned char*>(sentence);
  // The text stands in for the template first and for the source next, each time beside a valid
  // image, so both decoding steps have to refuse it.
  EXPECT_EQ(nullptr, MatchTemplateBytes(s, sl, words, sizeof sentence, -1.0));
  EXPECT_EQ(nullptr, MatchTemplateBytes(words, sizeof sentence, t, tl, -1.0));
}

}  // namespace
}  // namespace imgseek::test

namespace imgseek::test {
namespace {

TEST(MatchTemplate, RepeatedCopiesComeInRowThenColumnOrderEveryTime) {
  // Exact copies score the same bits; their order must not follow the threads' merge order.
  const int sw = 200, sh = 150, tw = 12, th = 10;
  auto source = TexturedGray(sw, sh, 5);
  const auto templ = TexturedGray(tw, th, 6);
  // Positions are x,y and deliberately out of the expected order. Sorting goes by y first, so
  // 30,20 precedes 150,20 within row 20, and 5,130 comes last despite having the smallest x.
  const int copies[][2] = {{150, 20}, {30, 20}, {90, 100}, {5, 130}};
  for (const auto& at : copies)
    for (int r = 0; r < th; ++r)
      for (int k = 0; k < tw; ++k)
        source[static_cast<std::size_t>(at[1] + r) * sw + at[0] + k] =
            templ[static_cast<std::size_t>(r) * tw + k];
  const Bytes src = EncodePng(source, sw, sh, 1), tpl = EncodePng(templ, tw, th, 1);
  const std::string expected = "30,20,1.0000|150,20,1.0000|90,100,1.0000|5,130,1.0000";
  // Thread timing can differ from run to run, so one correct answer proves little; the search is
  // repeated, switching between all processors and 3 threads.
  for (int round = 0; round < 20; ++round) {
    omp_set_num_threads(round % 2 == 0 ? omp_get_num_procs() : 3);
    ASSERT_EQ(expected, Match(src, tpl, 0.99)) << "round " << round;
  }
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
}  // namespace imgseek::test
