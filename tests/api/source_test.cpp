// The prepared source (imgseek_source_*) through the C interface: every answer of
// imgseek_source_search and imgseek_source_search_many is compared bit for bit with
// imgseek_search's over a table of sources, options and template sets; the caller's buffer is
// overwritten right after the open; the argument rules; several threads on one source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imgseek.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

// The default status of -1 and the value-initialised info give both sides of a comparison the same
// starting state. The matches are a copy, so an Answer outlives the block the library returned.
struct Answer {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
  imgseek_search_info info{};
};

// Comparing raw bytes is stricter than comparing values: two scores that differ in the last bit,
// or 0.0 against -0.0, count as different. The empty test comes first because data() of an empty
// vector may be null, which memcmp must not be given.
bool SameBytes(const Answer& a, const Answer& b) {
  return a.status == b.status && a.matches.size() == b.matches.size() &&
         (a.matches.empty() || std::memcmp(a.matches.data(), b.matches.data(),
                                           a.matches.size() * sizeof(imgseek_match)) == 0) &&
         std::memcmp(&a.info, &b.info, sizeof a.info) == 0;
}

// Runs one search through `call`, which receives the addresses of the match pointer, the count and
// the info, and turns the outcome into an Answer. Both the direct and the prepared search go
// through here, so their outputs start out identical and the same rule for failures is checked on
// both.
template <class Call>
Answer Collect(Call call) {
  Answer a;
  // The size has to be set before the call: a search given an info of size 0 is expected to answer
  // IMGSEEK_INVALID_ARGUMENT, as the last test checks.
  a.info.size = sizeof a.info;
  // Neither starting value is a valid empty answer, so a call that fails without resetting its
  // outputs is caught by the null and zero check below. The pointer is only compared or
  // overwritten, never followed.
  imgseek_match* matches = reinterpret_cast<imgseek_match*>(1);
  std::int32_t count = -1;
  a.status = call(&matches, &count, &a.info);
  if (a.status == IMGSEEK_OK) a.matches.assign(matches, matches + count);
  else EXPECT_TRUE(matches == nullptr && count == 0) << "status " << a.status;
  // The matches have been copied by now, so the block can go. Without a match the pointer is
  // expected to be null here.
  FreeMemory(matches);
  return a;
}

// One picture behind every source and template, so crops of it are found.
const RgbPicture& Picture() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. Its
  // 80 x 56 = 4480 pixels are what the pixel budgets in the option table are measured against.
  static const RgbPicture picture = TexturedRgb(80, 56, 7);
  return picture;
}

// For an encoded source the row order is not read, since SourceImage returns before it reaches the
// raw layout.
struct SourceCase {
  const char* name;
  std::int32_t format;  // IMGSEEK_ENCODED: a PNG of the picture
  RowOrder order;
};

// The image a source case describes; `keep` holds its bytes.
imgseek_image SourceImage(const SourceCase& c, std::vector<std::uint8_t>& keep) {
  // The image points into `keep`, so `keep` must stay alive and must not be resized while the
  // image is in use.
  if (c.format == IMGSEEK_ENCODED) {
    keep = EncodePng(Picture().rgb, Picture().width, Picture().height, 3);
    return Encoded(keep);
  }
  PixelBuffer buffer = Lay(Picture(), c.format, c.order);
  // The image's data pointer need not be the first byte of the buffer, so its distance from the
  // start is taken before the bytes are moved away. Adding it to the new start afterwards keeps
  // the pointer right wherever the bytes end up.
  const std::ptrdiff_t offset =
      static_cast<const std::uint8_t*>(buffer.image.data) - buffer.bytes.data();
  keep = std::move(buffer.bytes);
  buffer.image.data = keep.data() + offset;
  return buffer.image;
}

// Templates: crops of the picture of several sizes and layouts, a repeat, one of another
// picture, an encoded one; `bad` adds one that cannot be read.
struct Templates {
  // `buffers` and `files` own the bytes and `images` only points into them, so the three must live
  // together. Moving the struct keeps those pointers good; a copy's images would still point into
  // the struct it was copied from.
  std::vector<PixelBuffer> buffers;
  std::vector<std::vector<unsigned char>> files;
  std::vector<imgseek_image> images;
};

Templates MakeTemplates(bool bad) {
  Templates t;
  const RgbPicture& p = Picture();
  t.buffers.push_back(Lay(p.Crop(10, 8, 12, 12), IMGSEEK_RGB24, RowOrder::Packed));
  t.buffers.push_back(Lay(p.Crop(40, 20, 16, 9), IMGSEEK_BGRA32, RowOrder::Padded));
  t.buffers.push_back(Lay(p.Crop(10, 8, 12, 12), IMGSEEK_RGB24, RowOrder::Packed));  // a repeat
  // The only raw template not cut from the picture, which gives the set a member with no exact
  // copy in the source.
  t.buffers.push_back(Lay(TexturedRgb(12, 12, 99), IMGSEEK_GRAY8, RowOrder::BottomUp));
  t.buffers.push_back(Lay(p.Crop(60, 40, 20, 16), IMGSEEK_GRAY8, RowOrder::Packed));
  const RgbPicture crop = p.Crop(3, 30, 14, 11);
  t.files.push_back(EncodePng(crop.rgb, crop.width, crop.height, 3));
  // The images are collected once `buffers` is complete, so no later push_back can relocate the
  // entries they were taken from.
  for (const PixelBuffer& b : t.buffers) t.images.push_back(b.image);
  t.images.push_back(Encoded(t.files[0]));
  if (bad) {
    // The broken entry differs from the first template in its format alone. It goes in at index 2,
    // with readable templates on both sides, so a search over many templates meets it after
    // templates that may already have matches; the set then has seven images instead of six.
    imgseek_image broken = t.images[0];
    broken.format = 77;
    t.images.insert(t.images.begin() + 2, broken);
  }
  return t;
}

// `set` changes options that imgseek_search_options_init has already filled, so a case names only
// what differs from the defaults. It is a plain function pointer, so the lambdas cannot capture,
// and the arrays they point the options at live at namespace scope, where they outlast the call.
struct OptionCase {
  const char* name;
  void (*set)(imgseek_search_options&);
};

const double kScales[] = {0.75, 1.0, 1.25};
// The mask is 12 x 12, like templates 0, 1 + 1 and the one from another picture, while the others
// have different sizes. The test sets no status for such a mismatch; it only asks that both ways
// of searching give the same one.
const std::uint8_t kMaskPixels[12 * 12] = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1};  // the rest 0
const imgseek_image kMask = {kMaskPixels, 0, IMGSEEK_GRAY8, 12, 12, 0};

const OptionCase kOptionCases[] = {
    {"defaults", [](imgseek_search_options&) {}},
    {"low threshold, limit",
     [](imgseek_search_options& o) { o.threshold = 0.3, o.max_results = 4; }},
    {"every placement", [](imgseek_search_options& o) { o.threshold = -2, o.max_overlap = 1.0; }},
    {"region",
     [](imgseek_search_options& o) {
       // The region covers x 5 to 55 and y 4 to 34. The crop at (10, 8) ends at (22, 20) and fits;
       // the one at (40, 20) is 16 wide, ends at x = 56 and so sticks out by one column.
       o.region_x = 5, o.region_y = 4, o.region_width = 50, o.region_height = 30;
     }},
    {"region off the source",
     [](imgseek_search_options& o) { o.region_x = 500, o.region_width = 5, o.region_height = 5; }},
    {"colour", [](imgseek_search_options& o) { o.mode = IMGSEEK_COLOR, o.threshold = 0.5; }},
    {"colour, region, one thread",
     [](imgseek_search_options& o) {
       // This region covers x 2 to 62 and y 2 to 42, so the crops at (40, 20) and (3, 30) fit
       // inside it, while the one at (60, 40) still reaches beyond.
       o.mode = IMGSEEK_COLOR, o.region_x = 2, o.region_y = 2, o.region_width = 60,
       o.region_height = 40, o.threads = 1;
     }},
    {"alpha mask (templates without alpha fail)",
     [](imgseek_search_options& o) { o.mask_kind = IMGSEEK_MASK_ALPHA; }},
    {"image mask",
     [](imgseek_search_options& o) {
       o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = &kMask, o.threshold = 0.2;
     }},
    {"scales",
     [](imgseek_search_options& o) { o.scales = kScales, o.scale_count = 3, o.threshold = 0.6; }},
    {"colour scales",
     [](imgseek_search_options& o) {
       o.mode = IMGSEEK_COLOR, o.scales = kScales, o.scale_count = 3, o.threshold = 0.6,
       o.max_results = 2;
     }},
    {"a budget below the source", [](imgseek_search_options& o) { o.max_pixels = 1000; }},
    {"a budget above every image", [](imgseek_search_options& o) { o.max_pixels = 80 * 56; }},
    {"bad threshold", [](imgseek_search_options& o) { o.threshold = std::nan(""); }},
};

const SourceCase kSourceCases[] = {
    {"BGRA packed", IMGSEEK_BGRA32, RowOrder::Packed},
    {"RGB bottom-up", IMGSEEK_RGB24, RowOrder::BottomUp},
    {"grey padded", IMGSEEK_GRAY8, RowOrder::Padded},
    {"PNG", IMGSEEK_ENCODED, RowOrder::Packed},
};

// Runs 4 sources x 2 template sets x 14 option cases. The direct search supplies the expected
// answers, including the failing ones, so no status or score is written into the test.
TEST(Source, EveryAnswerIsImgseekSearchsBitForBit) {
  for (const SourceCase& sc : kSourceCases) {
    for (bool bad : {false, true}) {
      const Templates t = MakeTemplates(bad);
      for (const OptionCase& oc : kOptionCases) {
        SCOPED_TRACE(std::string(sc.name) + ", " + oc.name + (bad ? ", a bad template" : ""));
        std::vector<std::uint8_t> bytes;
        // The source is laid out afresh for each case, because its bytes are overwritten further
        // down.
        const imgseek_image image = SourceImage(sc, bytes);
        imgseek_search_options o;
        imgseek_search_options_init(&o);
        oc.set(o);
        // All the direct answers must be collected before the overwrite, since imgseek_search
        // reads the caller's pixels through `image`.
        std::vector<Answer> expected;
        for (const imgseek_image& templ : t.images)
          expected.push_back(
              Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
                return imgseek_search(&image, &templ, &o, m, n, info);
              }));

        imgseek_source* source = nullptr;
        // The source is opened with null options, and the case's options reach only the searches.
        // A budget of 1000 pixels therefore does not stop the open, yet the searches must still
        // answer as imgseek_search does for a source of 4480.
        ASSERT_EQ(imgseek_source_open(&image, nullptr, &source), IMGSEEK_OK);
        std::memset(bytes.data(), 0x5A, bytes.size());  // the source keeps nothing of the caller's

        for (std::size_t i = 0; i < t.images.size(); ++i) {
          const Answer got =
              Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
                return imgseek_source_search(source, &t.images[i], &o, m, n, info);
              });
          EXPECT_TRUE(SameBytes(got, expected[i]))
              << "template " << i << ": status " << got.status << " against " << expected[i].status;
        }

        // The counts and the block start from values that are wrong for an empty answer, so
        // outputs left untouched by the call show up in the checks below.
        std::vector<std::int32_t> counts(t.images.size(), -1);
        imgseek_match* block = reinterpret_cast<imgseek_match*>(1);
        const std::int32_t status = imgseek_source_search_many(
            source, t.images.data(), static_cast<std::int32_t>(t.images.size()), &o, &block,
            counts.data());
        // The joint status follows from the single ones: the first real failure in template order
        // wins, otherwise one found template is enough for IMGSEEK_OK, otherwise nothing was
        // found. For not found, OK, unreadable, the result is the unreadable template's status,
        // although a match came before it.
        std::int32_t want = IMGSEEK_NOT_FOUND;
        for (const Answer& e : expected)
          if (e.status == IMGSEEK_OK && want == IMGSEEK_NOT_FOUND) want = IMGSEEK_OK;
        for (const Answer& e : expected)
          if (e.status != IMGSEEK_OK && e.status != IMGSEEK_NOT_FOUND) {
            want = e.status;
            break;
          }
        EXPECT_EQ(status, want);
        if (status == IMGSEEK_OK) {
          // The block holds the matches of all templates end to end in template order, and `at` is
          // where the current template's begin. With counts 2, 0, 1 the third template's match is
          // at index 2.
          std::size_t at = 0;
          for (std::size_t i = 0; i < t.images.size(); ++i) {
            // This has to be an ASSERT: with a wrong count, the comparison below could read past
            // the end of the expected matches and every later offset would be off.
            ASSERT_EQ(static_cast<std::size_t>(counts[i]), expected[i].matches.size())
                << "template " << i;
            EXPECT_TRUE(counts[i] == 0 || std::memcmp(block + at, expected[i].matches.data(),
                                                      counts[i] * sizeof(imgseek_match)) == 0)
                << "template " << i;
            at += static_cast<std::size_t>(counts[i]);
          }
        } else {
          // Not found counts as a failure here too: no block and all counts zero, even for
          // templates that had matches of their own before another one failed.
          EXPECT_EQ(block, nullptr);
          for (std::int32_t c : counts) EXPECT_EQ(c, 0);
        }
        FreeMemory(block);
        imgseek_source_close(source);
      }
    }
  }
}

TEST(Source, AlphaMaskedTemplatesAnswerAsImgseekSearch) {
  std::vector<PixelBuffer> buffers;
  std::vector<imgseek_image> images;
  for (int i = 0; i < 4; ++i) {
    buffers.push_back(
        Lay(Picture().Crop(5 + 11 * i, 3 + 9 * i, 10 + i, 9), IMGSEEK_BGRA32, RowOrder::Packed));
    // Only the fourth byte of each BGRA pixel is changed. A pixel is left out when its index plus
    // i is divisible by 3: pixels 0, 3, 6 for template 0, but 2, 5, 8 for template 1, so the masks
    // differ between templates as well as the widths.
    std::vector<std::uint8_t>& b = buffers.back().bytes;
    for (std::size_t k = 3; k < b.size(); k += 4)
      b[k] = ((k / 4 + i) % 3 == 0) ? 0 : 200;  // a third left out
  }
  for (const PixelBuffer& b : buffers) images.push_back(b.image);
  std::vector<std::uint8_t> bytes;
  const imgseek_image image = SourceImage({"RGB", IMGSEEK_RGB24, RowOrder::Packed}, bytes);
  imgseek_source* source = nullptr;
  ASSERT_EQ(imgseek_source_open(&image, nullptr, &source), IMGSEEK_OK);
  // Both modes use the same open source, so the colour searches run on one that has already served
  // grey searches.
  for (std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR}) {
    imgseek_search_options o;
    imgseek_search_options_init(&o);
    o.mode = mode, o.mask_kind = IMGSEEK_MASK_ALPHA, o.threshold = 0.5;
    std::vector<imgseek_match> joined;
    for (const imgseek_image& templ : images) {
      const Answer direct =
          Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
            return imgseek_search(&image, &templ, &o, m, n, info);
          });
      const Answer prepared =
          Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
            return imgseek_source_search(source, &templ, &o, m, n, info);
          });
      EXPECT_EQ(direct.status, IMGSEEK_OK);
      EXPECT_TRUE(SameBytes(direct, prepared)) << "mode " << mode;
      // The direct matches joined in template order are what the single block of the search over
      // many templates must contain.
      joined.insert(joined.end(), direct.matches.begin(), direct.matches.end());
    }
    std::vector<std::int32_t> counts(images.size());
    imgseek_match* block = nullptr;
    ASSERT_EQ(imgseek_source_search_many(source, images.data(), 4, &o, &block, counts.data()),
              IMGSEEK_OK);
    EXPECT_EQ(std::memcmp(block, joined.data(), joined.size() * sizeof(imgseek_match)), 0);
    FreeMemory(block);
  }
  imgseek_source_close(source);
}

TEST(Source, ManyTemplatesOfOneSizeAnswerAsOneAfterAnother) {
  // Templates of one size share the direct scan's passes; a source wider than a tile of 512
  // placements takes several tiles a band; one thread takes longer bands. Several sizes mix.
  struct Scene {
    int width, height;
  };
  for (const Scene scene : {Scene{80, 56}, Scene{1100, 70}}) {
    const RgbPicture p = TexturedRgb(scene.width, scene.height, 3);
    std::vector<PixelBuffer> buffers;
    std::vector<imgseek_image> images;
    // Widths run from 8 to 12 and heights from 8 to 10, and the remainders keep the crop inside
    // the picture. For i = 3 in the 80 x 56 scene the crop is 11 x 8 at (111 % 68, 15) = (43, 15).
    // Sizes repeat every 15 templates while the format alternates, so templates 0 and 15 are both
    // 8 x 8, one grey and one RGB.
    for (int i = 0; i < 40; ++i)
      buffers.push_back(Lay(p.Crop((i * 37) % (scene.width - 12), (i * 5) % (scene.height - 10),
                                   8 + i % 5, 8 + i % 3),
                            i % 2 ? IMGSEEK_RGB24 : IMGSEEK_GRAY8, RowOrder::Packed));
    // Its 12 x 10 size is also that of templates 14 and 29, so a template from another picture is
    // mixed in with crops of the same size.
    buffers.push_back(
        Lay(TexturedRgb(12, 10, 77), IMGSEEK_GRAY8, RowOrder::Packed));  // found nowhere
    for (const PixelBuffer& b : buffers) images.push_back(b.image);
    // The buffer is kept for the whole scene because the direct searches go on reading it after
    // the source is opened.
    const PixelBuffer sourceBuffer = Lay(p, IMGSEEK_BGRA32, RowOrder::Padded);
    imgseek_source* source = nullptr;
    ASSERT_EQ(imgseek_source_open(&sourceBuffer.image, nullptr, &source), IMGSEEK_OK);
    for (std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR}) {
      for (double threshold : {0.4, 0.95}) {
        for (std::int32_t limit : {0, 2}) {
          imgseek_search_options o;
          imgseek_search_options_init(&o);
          o.mode = mode, o.threshold = threshold, o.max_results = limit;
          std::vector<imgseek_match> joined;
          // A template without matches still adds a 0, which keeps `each` aligned with the images
          // and comparable to the counts as a whole.
          std::vector<std::int32_t> each;
          for (const imgseek_image& templ : images) {
            const Answer a =
                Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
                  return imgseek_search(&sourceBuffer.image, &templ, &o, m, n, info);
                });
            joined.insert(joined.end(), a.matches.begin(), a.matches.end());
            each.push_back(static_cast<std::int32_t>(a.matches.size()));
          }
          // The expected matches were computed once, before o.threads is changed, so every thread
          // setting must reproduce the same bytes and the same order.
          for (std::int32_t threads : {0, 1, 3}) {
            SCOPED_TRACE(std::to_string(scene.width) + " wide, mode " + std::to_string(mode) +
                         ", threshold " + std::to_string(threshold) + ", limit " +
                         std::to_string(limit) + ", threads " + std::to_string(threads));
            o.threads = threads;
            std::vector<std::int32_t> counts(images.size());
            imgseek_match* block = nullptr;
            const std::int32_t status = imgseek_source_search_many(
                source, images.data(), static_cast<std::int32_t>(images.size()), &o, &block,
                counts.data());
            ASSERT_EQ(status, joined.empty() ? IMGSEEK_NOT_FOUND : IMGSEEK_OK);
            EXPECT_EQ(counts, each);
            EXPECT_TRUE(joined.empty() || std::memcmp(block, joined.data(),
                                                      joined.size() * sizeof(imgseek_match)) == 0);
            FreeMemory(block);
          }
        }
      }
    }
    imgseek_source_close(source);
  }
}

// The expected answers are computed one after another first; then four threads each search for
// every template on the shared source. Each call also asks for two threads of its own, so parallel
// searches overlap.
TEST(Source, SeveralThreadsSearchOneSourceAtOnce) {
  std::vector<std::uint8_t> bytes;
  const imgseek_image image = SourceImage({"PNG", IMGSEEK_ENCODED, RowOrder::Packed}, bytes);
  const Templates t = MakeTemplates(false);
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.mode = IMGSEEK_COLOR, o.threshold = 0.5, o.threads = 2;
  std::vector<Answer> expected;
  for (const imgseek_image& templ : t.images)
    expected.push_back(Collect([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
      return imgseek_search(&image, &templ, &o, m, n, info);
    }));
  imgseek_source* source = nullptr;
  ASSERT_EQ(imgseek_source_open(&image, nullptr, &source),
            IMGSEEK_OK);  // colour planes not read yet
  // Each thread appends only to its own string, and the vector is not resized while they run, so
  // no lock is needed. The main thread reads the strings after the joins.
  std::vector<std::string> differ(4);
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (std::size_t i = 0; i < t.images.size(); ++i) {
        imgseek_match* m = nullptr;
        std::int32_t n = 0;
        imgseek_search_info info{};
        info.size = sizeof info;
        const std::int32_t status = imgseek_source_search(source, &t.images[i], &o, &m, &n, &info);
        Answer a;
        a.status = status, a.info = info;
        if (status == IMGSEEK_OK) a.matches.assign(m, m + n);
        FreeMemory(m);
        if (!SameBytes(a, expected[i])) differ[k] += " " + std::to_string(i);
      }
    });
  // All threads must be joined before `differ` is read and before the source is closed, since they
  // use both.
  for (std::thread& th : threads) th.join();
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(differ[k].empty()) << "thread " << k << ":" << differ[k];
  imgseek_source_close(source);
}

TEST(Source, EveryBadArgumentGivesItsStatusAndNothingElse) {
  std::vector<std::uint8_t> bytes;
  const imgseek_image image = SourceImage({"grey", IMGSEEK_GRAY8, RowOrder::Packed}, bytes);
  // A made-up non-null address shows whether a failed open resets the caller's pointer. It is set
  // again before the next group, because the first failure has already cleared it.
  imgseek_source* source = reinterpret_cast<imgseek_source*>(8);
  EXPECT_EQ(imgseek_source_open(nullptr, nullptr, &source), IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(imgseek_source_open(&image, nullptr, nullptr), IMGSEEK_INVALID_ARGUMENT);
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.max_results = -1;
  source = reinterpret_cast<imgseek_source*>(8);
  EXPECT_EQ(imgseek_source_open(&image, &o, &source), IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(source, nullptr);
  // Starting again from the defaults removes the negative max_results, so the pixel budget is the
  // only thing left to refuse: 100 against the picture's 4480.
  imgseek_search_options_init(&o);
  o.max_pixels = 100;
  EXPECT_EQ(imgseek_source_open(&image, &o, &source), IMGSEEK_SOURCE_TOO_LARGE);
  EXPECT_EQ(source, nullptr);
  const unsigned char junk[16] = {1, 2, 3};
  imgseek_image file = {junk, sizeof junk, IMGSEEK_ENCODED, 0, 0, 0};
  EXPECT_EQ(imgseek_source_open(&file, nullptr, &source), IMGSEEK_SOURCE_UNDECODABLE);
  EXPECT_EQ(source, nullptr);
  // Closing a null source must be harmless.
  imgseek_source_close(nullptr);

  ASSERT_EQ(imgseek_source_open(&image, nullptr, &source), IMGSEEK_OK);
  imgseek_match* m = reinterpret_cast<imgseek_match*>(8);
  std::int32_t n = 5;
  // The size stays 0 here on purpose; the call that passes this info must be refused for it.
  imgseek_search_info info{};
  EXPECT_EQ(imgseek_source_search(nullptr, &image, nullptr, &m, &n, nullptr),
            IMGSEEK_INVALID_ARGUMENT);
  // The outputs are cleared even when the source itself is null.
  EXPECT_TRUE(m == nullptr && n == 0);
  EXPECT_EQ(imgseek_source_search(source, nullptr, nullptr, &m, &n, nullptr),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search(source, &image, nullptr, nullptr, &n, nullptr),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search(source, &image, nullptr, &m, nullptr, nullptr),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search(source, &image, nullptr, &m, &n, &info),
            IMGSEEK_INVALID_ARGUMENT);  // size 0
  // `o` still carries the budget of 100 pixels, but the expected status is that of a bad argument,
  // not of a source too large.
  o.size = 0;
  EXPECT_EQ(imgseek_source_search(source, &image, &o, &m, &n, nullptr), IMGSEEK_INVALID_ARGUMENT);

  std::int32_t counts[2] = {5, 5};
  const imgseek_image two[2] = {image, image};
  m = reinterpret_cast<imgseek_match*>(8);
  EXPECT_EQ(imgseek_source_search_many(nullptr, two, 2, nullptr, &m, counts),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_TRUE(m == nullptr && counts[0] == 0 && counts[1] == 0);
  EXPECT_EQ(imgseek_source_search_many(source, nullptr, 2, nullptr, &m, counts),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search_many(source, two, 2, nullptr, &m, nullptr),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search_many(source, two, -1, nullptr, &m, counts),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search_many(source, two, 2, nullptr, nullptr, counts),
            IMGSEEK_INVALID_ARGUMENT);
  EXPECT_EQ(imgseek_source_search_many(source, two, 2, &o, &m, counts),
            IMGSEEK_INVALID_ARGUMENT);  // size 0
  // With zero templates, null template and count arrays are accepted, and the answer is not found
  // with no block, not a bad argument.
  EXPECT_EQ(imgseek_source_search_many(source, nullptr, 0, nullptr, &m, nullptr),
            IMGSEEK_NOT_FOUND);
  EXPECT_EQ(m, nullptr);
  imgseek_source_close(source);
}

}  // namespace
}  // namespace imgseek::test
