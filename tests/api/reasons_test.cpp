// Every failing status says which argument or image and why: in info.reason (cut to its 96
// bytes) and in imgseek_last_reason(), which a success or a miss empties again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imgseek.h"

namespace {

// The images point into the vectors beside them. Returning a Call by value keeps those pointers
// good, since a moved vector keeps its buffer, but a copy would still point at the first one's
// pixels. Pointers to `scale` or `mask` may be set only once the Call is in its final place, which
// is why the mistakes set them and Valid does not.
struct Call {
  imgseek_image source{}, templ{}, mask{};
  imgseek_search_options options{};
  std::vector<std::uint8_t> sourcePixels, templPixels, maskPixels;
  double scale = 1.0;
};

// A 64 x 48 BGRA source with a 24 x 24 grey template cut out of it, both valid.
Call Valid() {
  Call c;
  c.sourcePixels.resize(64 * 48 * 4);
  // Steps of 7 wrapped at 251 shift the pattern by 35 from one 256-byte row to the next, so
  // neighbouring rows differ.
  for (std::size_t i = 0; i < c.sourcePixels.size(); ++i)
    c.sourcePixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  c.templPixels.resize(24 * 24);
  for (std::size_t i = 0; i < c.templPixels.size(); ++i)
    c.templPixels[i] = static_cast<std::uint8_t>(i * 13 % 253);
  // Four rows shorter than the template on purpose, ready for the mistake about a mask of another
  // size. Until a mistake sets mask_kind and options.mask, the search is not given it.
  c.maskPixels.assign(24 * 20, 1);
  c.source = {c.sourcePixels.data(), 0, IMGSEEK_BGRA32, 64, 48, 0};
  c.templ = {c.templPixels.data(), 0, IMGSEEK_GRAY8, 24, 24, 0};
  c.mask = {c.maskPixels.data(), 0, IMGSEEK_GRAY8, 24, 20, 0};
  imgseek_search_options_init(&c.options);
  return c;
}

// `spoil` is a plain function pointer, so its lambdas can capture nothing: whatever a mistake
// needs, such as a scale or mask pixels, has to live in the Call it is handed.
struct Mistake {
  const char* what;
  void (*spoil)(Call&);
  std::int32_t status;
  const char* reason;
};

// Each row names the first rule that fails, so the rows also pin the order of the checks. The
// short stride row leaves a source 4 pixels wide, narrower than the template, and still expects
// the stride to be reported: a row needs 4 x 4 = 16 bytes and has 12. The row above the ceiling
// claims 20000 x 20000 pixels over a buffer for 64 x 48, so it must be refused before any pixel is
// read.
const Mistake kMistakes[] = {
    {"a short stride", [](Call& c) { c.source.width = 4, c.source.stride = 12; },
     IMGSEEK_INVALID_ARGUMENT,
     "source stride 12 is shorter than a row of 4 RGBA or BGRA pixels (16 bytes)"},
    {"a negative short stride", [](Call& c) { c.templ.stride = -20; }, IMGSEEK_INVALID_ARGUMENT,
     "template stride -20 is shorter than a row of 24 grey pixels (24 bytes)"},
    {"no pixels", [](Call& c) { c.templ.width = 0; }, IMGSEEK_INVALID_ARGUMENT,
     "template is 0 x 24 pixels; width and height must be at least 1"},
    {"null data", [](Call& c) { c.source.data = nullptr; }, IMGSEEK_INVALID_ARGUMENT,
     "source data is a null pointer"},
    {"an unknown format", [](Call& c) { c.templ.format = 9; }, IMGSEEK_INVALID_ARGUMENT,
     "template format 9 is not one of IMGSEEK_ENCODED (0) to IMGSEEK_BGRA32 (5)"},
    {"an encoded length of 0",
     [](Call& c) { c.source.format = IMGSEEK_ENCODED, c.source.length = 0; },
     IMGSEEK_INVALID_ARGUMENT, "source length 0 is outside 1 to 2147483647 bytes"},
    {"a region smaller than the template",
     [](Call& c) {
       // Inside the source, and high enough with 30 rows, but 20 columns cannot hold a template of
       // 24.
       c.options.region_x = 30, c.options.region_y = 10, c.options.region_width = 20,
       c.options.region_height = 30;
     },
     IMGSEEK_TEMPLATE_LARGER, "region 30,10 20 x 30 is smaller than the template (24 x 24)"},
    {"a region clipped by the source",
     [](Call& c) {
       // The region as given would hold the template. Only 64 - 50 = 14 of its columns lie in the
       // source, and the fit is judged by those.
       c.options.region_x = 50, c.options.region_y = 0, c.options.region_width = 40,
       c.options.region_height = 40;
     },
     IMGSEEK_TEMPLATE_LARGER,
     "region 50,0 40 x 40 (14 x 40 inside the source) is smaller than the template (24 x 24)"},
    {"a region outside the source",
     [](Call& c) {
       // Starts past column 63 and row 47, so nothing is left after clipping. That is an invalid
       // argument, not a template too large.
       c.options.region_x = 800, c.options.region_y = 450, c.options.region_width = 40,
       c.options.region_height = 200;
     },
     IMGSEEK_INVALID_ARGUMENT, "region 800,450 40 x 200 lies outside the source (64 x 48)"},
    {"a template larger than the source", [](Call& c) { c.source.width = 20; },
     IMGSEEK_TEMPLATE_LARGER, "the source (20 x 48) is smaller than the template (24 x 24)"},
    {"a scale out of range",
     [](Call& c) { c.scale = 0.05, c.options.scales = &c.scale, c.options.scale_count = 1; },
     IMGSEEK_INVALID_ARGUMENT, "scale 0.05 is outside [0.1, 10]"},
    {"no scale that fits",
     [](Call& c) { c.scale = 3, c.options.scales = &c.scale, c.options.scale_count = 1; },
     IMGSEEK_TEMPLATE_LARGER,
     "the source (64 x 48) is smaller than the template (24 x 24) at each of its 1 scales"},
    {"a mask of another size",
     [](Call& c) { c.options.mask_kind = IMGSEEK_MASK_IMAGE, c.options.mask = &c.mask; },
     IMGSEEK_INVALID_ARGUMENT, "mask is 24 x 20, the template 24 x 24"},
    {"an empty mask",
     [](Call& c) {
       // The height is put right first, or the size check would answer instead. The data pointer
       // is taken again after assign, which moves the pixels when 480 bytes grow to 576.
       c.mask.height = 24, c.maskPixels.assign(24 * 24, 0), c.mask.data = c.maskPixels.data();
       c.options.mask_kind = IMGSEEK_MASK_IMAGE, c.options.mask = &c.mask;
     },
     IMGSEEK_INVALID_ARGUMENT, "no pixel of the mask takes part"},
    {"an alpha mask on grey", [](Call& c) { c.options.mask_kind = IMGSEEK_MASK_ALPHA; },
     IMGSEEK_INVALID_ARGUMENT, "the template has no alpha channel for IMGSEEK_MASK_ALPHA"},
    {"an overlap above 1", [](Call& c) { c.options.max_overlap = 1.5; }, IMGSEEK_INVALID_ARGUMENT,
     "max_overlap 1.5 is outside [0, 1]"},
    {"negative threads", [](Call& c) { c.options.threads = -1; }, IMGSEEK_INVALID_ARGUMENT,
     "threads -1 is negative (0 = the default)"},
    {"an unknown mode", [](Call& c) { c.options.mode = 7; }, IMGSEEK_INVALID_ARGUMENT,
     "mode 7 is neither IMGSEEK_GRAY (0) nor IMGSEEK_COLOR (1)"},
    {"options of size 0", [](Call& c) { c.options.size = 0; }, IMGSEEK_INVALID_ARGUMENT,
     "options.size is 0 (call imgseek_search_options_init)"},
    {"more pixels than the ceiling", [](Call& c) { c.source.width = c.source.height = 20000; },
     IMGSEEK_SOURCE_TOO_LARGE,
     "source is 20000 x 20000 = 400000000 pixels, above the ceiling (2^27; 32-bit: 2^25)"},
    {"more pixels than the budget", [](Call& c) { c.options.max_pixels = 1000; },
     IMGSEEK_SOURCE_TOO_LARGE, "source is 64 x 48 = 3072 pixels, above the budget of 1000"},
};

TEST(Reasons, EveryArgumentMistakeSaysWhichAndWhy) {
  for (const Mistake& m : kMistakes) {
    SCOPED_TRACE(m.what);
    // A fresh call for each row, so one mistake never carries over into the next.
    Call c = Valid();
    m.spoil(c);
    imgseek_match* matches = nullptr;
    std::int32_t count = 0;
    imgseek_search_info info{};
    info.size = sizeof info;
    EXPECT_EQ(m.status, imgseek_search(&c.source, &c.templ, &c.options, &matches, &count, &info));
    // The whole text is compared in both places, so a new row's reason must fit the 96 bytes of
    // info.reason, its ending zero included.
    EXPECT_STREQ(m.reason, info.reason);
    EXPECT_STREQ(m.reason, imgseek_last_reason());
  }
}

TEST(Reasons, ASuccessAndAMissLeaveNone) {
  Call c = Valid();
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  // A failure comes first to leave a reason behind. Without it, the empty strings below would not
  // show that a later call clears the reason.
  c.options.threads = -1;
  ASSERT_EQ(IMGSEEK_INVALID_ARGUMENT,
            imgseek_search(&c.source, &c.templ, &c.options, &matches, &count, nullptr));
  ASSERT_STRNE("", imgseek_last_reason());
  c.options.threads = 0;
  c.options.threshold = 2;  // keeps nothing: a miss
  imgseek_search_info info{};
  info.size = sizeof info;
  EXPECT_EQ(IMGSEEK_NOT_FOUND,
            imgseek_search(&c.source, &c.templ, &c.options, &matches, &count, &info));
  EXPECT_STREQ("", imgseek_last_reason());
  EXPECT_STREQ("", info.reason);
  c.options.threshold = -1;
  ASSERT_EQ(IMGSEEK_OK, imgseek_search(&c.source, &c.templ, &c.options, &matches, &count, &info));
  // On success the list is the caller's to release. The reason is read afterwards and must still
  // be empty.
  FreeMemory(matches);
  EXPECT_STREQ("", imgseek_last_reason());
}

TEST(Reasons, TheEdgesSayWhyToo) {
  const unsigned char notAnImage[] = "plain text, no image";
  // sizeof counts the terminating zero too, so the length is 21 for 20 characters.
  imgseek_image image{notAnImage, sizeof notAnImage, IMGSEEK_ENCODED, 0, 0, 0};
  std::uint8_t* pixels = nullptr;
  std::int32_t width = 0, height = 0;
  EXPECT_EQ(IMGSEEK_SOURCE_UNDECODABLE, imgseek_edges(&image, nullptr, &pixels, &width, &height));
  EXPECT_STRNE("", imgseek_last_reason());
  imgseek_edge_options options;
  imgseek_edge_options_init(&options);
  // The image is still the undecodable text, yet the border is what gets reported: options are
  // checked before the file is decoded. The null `pixels` below takes precedence in the same way.
  options.border = 3;
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&image, &options, &pixels, &width, &height));
  EXPECT_STREQ("border 3 is neither IMGSEEK_BORDER_ZERO (0) nor REPLICATE (1)",
               imgseek_last_reason());
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&image, nullptr, nullptr, &width, &height));
  EXPECT_STREQ("pixels is a null pointer", imgseek_last_reason());
}

// Each thread has its own reason: one thread's failure is not another's.
TEST(Reasons, EachThreadKeepsItsOwn) {
  Call c = Valid();
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  c.options.threads = -2;
  ASSERT_EQ(IMGSEEK_INVALID_ARGUMENT,
            imgseek_search(&c.source, &c.templ, &c.options, &matches, &count, nullptr));
  std::string other = "unset";
  // The text is copied into `other` while its thread still runs, and the join comes before the
  // read. Starting from "unset", an empty string can only be what the new thread was given.
  std::thread([&] { other = imgseek_last_reason(); }).join();
  EXPECT_EQ("", other);
  // The failure on this thread is still there after the other thread asked for its own reason.
  EXPECT_STREQ("threads -2 is negative (0 = the default)", imgseek_last_reason());
}

}  // namespace
