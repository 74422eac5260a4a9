// The edge map through its export: worked example, tiny images, thresholds, threads, inputs.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "imgseek.h"
#include "support/decoded_gray.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/other_formats.h"

namespace imgseek::test {
namespace {

// Runs encoded images through the edge map export and examines the BMP that comes back. Inputs are
// mostly synthetic grey textures wrapped as PNG, and results are judged either against pixels
// written out by hand or against a second call that must give identical bytes. The pixel checks
// rely on one layout: rows start at byte 1078, run bottom-up and are padded to 4 bytes. Thread
// settings changed along the way are put back, since later tests share the process.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Bytes GrayPng(const std::vector<std::uint8_t>& gray, int w, int h) {
  return EncodePng(gray, w, h, 1);
}

// The image rows of a BMP from the export, top row first, padding dropped.
std::vector<std::uint8_t> EdgePixels(const CannyResult& r, int w, int h) {
  // Rounds the width up to a multiple of 4: 61 gives 64, while 8 stays 8.
  const int stride = (w + 3) & ~3;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < h; ++y) {
    // The file holds the bottom row first, so the top row of a 7-row image is the seventh one
    // stored.
    const unsigned char* row = r.file.data() + 1078 + (h - 1 - y) * stride;
    pixels.insert(pixels.end(), row, row + w);
  }
  return pixels;
}

TEST(GetCannyBmp, UniformImageGivesTheRingOfTheWorkedExample) {
  const CannyResult r = Canny(GrayPng(std::vector<std::uint8_t>(56, 100), 8, 7), 50, 200);
  ASSERT_FALSE(r.null);
  ASSERT_EQ(1078 + 8 * 7, r.outLength);
  const std::vector<std::uint8_t> want = {0, 0,   0,   0,   0,   0,   0,   0,  //
                                          0, 0,   0,   255, 255, 0,   0,   0,  //
                                          0, 0,   255, 255, 255, 255, 0,   0,  //
                                          0, 255, 255, 0,   0,   255, 255, 0,  //
                                          0, 0,   255, 255, 255, 255, 0,   0,  //
                                          0, 0,   0,   255, 255, 0,   0,   0,  //
                                          0, 0,   0,   0,   0,   0,   0,   0};
  EXPECT_EQ(want, EdgePixels(r, 8, 7));
}

TEST(GetCannyBmp, TinyImagesGiveValidAllZeroFiles) {
  struct Case {
    int w, h;
    double low, high;
  };
  // Negative thresholds make every interior pixel an edge once there is an interior, so a 3 x 3
  // image is the first to have a 255.
  const Case cases[] = {
      {1, 1, -5, -1}, {2, 2, -5, -1}, {2, 7, -5, -1}, {7, 2, -5, -1}, {1, 9, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const CannyResult r = Canny(GrayPng(TexturedGray(c.w, c.h, 3), c.w, c.h), c.low, c.high);
    ASSERT_FALSE(r.null);
    const int stride = (c.w + 3) & ~3;
    EXPECT_EQ(1078 + stride * c.h, r.outLength);
    EXPECT_EQ(std::vector<std::uint8_t>(r.file.size() - 1078, 0),
              std::vector<std::uint8_t>(r.file.begin() + 1078, r.file.end()));
  }
  EXPECT_EQ(1082, Canny(GrayPng({7}, 1, 1), 1, 2).outLength);
  const CannyResult three = Canny(GrayPng(std::vector<std::uint8_t>(9, 50), 3, 3), -5, -1);
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 255, 0, 0, 0, 0}), EdgePixels(three, 3, 3));
}

TEST(GetCannyBmp, ThresholdOrder) {
  const int w = 61, h = 47;
  const Bytes image = GrayPng(TexturedGray(w, h, 11), w, h);
  struct Case {
    const char* what;
    double t1, t2, u1, u2;  // (t1, t2) and (u1, u2) must give the same bytes
  };
  // Ordered comparisons with NaN are false, so unlike the swapped pairs the NaN pairs depend on
  // which argument comes first: 60 then NaN acts as 60 twice, NaN then 60 as NaN twice.
  const Case cases[] = {
      {"swapped", 40, 120, 120, 40},
      {"swapped negative", -3, 30, 30, -3},
      {"NaN second: the first is both", 60, kNaN, 60, 60},
      {"NaN first: both NaN, same as NaN twice", kNaN, 60, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CannyResult a = Canny(image, c.t1, c.t2), b = Canny(image, c.u1, c.u2);
    ASSERT_FALSE(a.null);
    EXPECT_EQ(a.outLength, b.outLength);
    EXPECT_TRUE(a.file == b.file);
  }
  // With NaN first no pixel is strong: nothing at all is traced.
  const CannyResult nan = Canny(image, kNaN, 10);
  EXPECT_EQ(std::vector<std::uint8_t>(w * h, 0), EdgePixels(nan, w, h));
  // Ordinary thresholds on a textured image do find edges (so the comparisons above mean
  // something).
  const std::vector<std::uint8_t> some = EdgePixels(Canny(image, 20, 60), w, h);
  EXPECT_NE(std::vector<std::uint8_t>(w * h, 0), some);
}

TEST(GetCannyBmp, SameBytesForOneThreadAndMany) {
  const int w = 1200, h = 900;  // enough pixels for a stripe per thread (32K pixels each)
  const Bytes image = GrayPng(TexturedGray(w, h, 5), w, h);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const CannyResult one = Canny(image, 15, 45);
  // At least 7 threads are asked for even on a machine with fewer processors; the 1,080,000 pixels
  // are enough for 32 stripes of 32K.
  omp_set_num_threads(std::max(threads, 7));
  const CannyResult many = Canny(image, 15, 45);
  // Restored before the assertion, which would leave the test early and let the changed count
  // reach later tests.
  omp_set_num_threads(threads);
  ASSERT_FALSE(one.null);
  EXPECT_TRUE(one.file == many.file);
}

// The edge map of a file in each format that a fast decoder reads (its rows on the team) is the
// edge map of stb_image's own grey pixels, at one thread and at many.
TEST(GetCannyBmp, EveryFormatGivesTheEdgesOfStbImagesPixels) {
  const int w = 640, h = 480;  // 300K pixels: several stripes and decoder row blocks
  const std::vector<std::uint8_t> gray = TexturedGray(w, h, 8);
  std::vector<std::uint8_t> rgb, rgba, rgbe;
  for (int i = 0; i < w * h; ++i) {
    const auto g = gray[i], other = static_cast<std::uint8_t>(255 - g),
               third = TexturedGray(1, 1, i)[0];
    rgb.insert(rgb.end(), {g, other, third});
    rgba.insert(rgba.end(), {g, other, third, static_cast<std::uint8_t>(i)});
    rgbe.insert(rgbe.end(), {g, other, third, static_cast<std::uint8_t>(126 + i % 5)});
  }
  const struct {
    const char* what;
    Bytes file;
  } files[] = {
      {"24-bit BMP", EncodeBmp24(rgb, w, h, false)},
      {"top-down 24-bit BMP", EncodeBmp24(rgb, w, h, true)},
      {"8-bit BMP", EncodeBmp8Gray(gray, w, h)},
      {"32-bit BMP", EncodeBmp(rgba, w, h, 4)},
      {"run-length TGA", EncodeTga(rgb, w, h, 3)},
      {"raw TGA", EncodeTgaRaw(rgba, w, h, 4)},
      {"PPM", EncodePpm(rgb, w, h)},
      {"PNG", EncodePng(rgb, w, h, 3)},
      {"run-length HDR", EncodeHdr(rgbe, w, h)},
  };
  const int threads = omp_get_max_threads();
  for (const auto& f : files) {
    const std::vector<std::uint8_t> pixels = BareDecodedGray(f.file);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h)) << f.what;
    const CannyResult want = Canny(EncodePgm(pixels, w, h), 15, 45);
    ASSERT_FALSE(want.null) << f.what;
    for (const int team : {1, std::max(threads, 7)}) {
      omp_set_num_threads(team);
      const CannyResult got = Canny(f.file, 15, 45);
      EXPECT_TRUE(got.file == want.file) << f.what << " at " << team << " threads";
    }
    omp_set_num_threads(threads);
  }
}

TEST(GetCannyBmp, ConcurrentCallersGetTheirOwnAnswers) {
  // Each caller thread is the master of its own parallel regions; nothing is shared.
  constexpr int kCallers = 8;
  std::vector<Bytes> images;
  std::vector<CannyResult> serial;
  for (int i = 0; i < kCallers; ++i) {
    const int w = 300 + 17 * i, h = 250 + 9 * i;  // 75K pixels and up: two or more stripes
    images.push_back(GrayPng(TexturedGray(w, h, 40 + i), w, h));
    serial.push_back(Canny(images.back(), 5.0 + i, 30.0 + 3 * i));
  }
  std::vector<CannyResult> concurrent(kCallers);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i)
    callers.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round)
        concurrent[i] = Canny(images[i], 5.0 + i, 30.0 + 3 * i);
    });
  for (std::thread& t : callers) t.join();
  for (int i = 0; i < kCallers; ++i) {
    ASSERT_FALSE(serial[i].null);
    EXPECT_EQ(serial[i].outLength, concurrent[i].outLength) << i;
    EXPECT_TRUE(serial[i].file == concurrent[i].file) << i;
  }
}

TEST(GetCannyBmp, OutLengthIsOptionalAndMatchesTheFile) {
  const Bytes image = GrayPng(TexturedGray(37, 29, 8), 37, 29);
  const CannyResult given = Canny(image, 20, 50);
  ASSERT_FALSE(given.null);
  const std::int32_t size =
      given.file[2] | given.file[3] << 8 | given.file[4] << 16 | given.file[5] << 24;
  EXPECT_EQ(given.outLength, size);
  EXPECT_EQ(1078 + 40 * 29, size);
  unsigned char* file =
      GetCannyBmp(image.data(), static_cast<int32_t>(image.size()), 20, 50, nullptr);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(given.file, std::vector<unsigned char>(file, file + size));
  FreeMemory(file);
}

TEST(GetCannyBmp, ColourInputGivesTheEdgesOfItsGreyVersion) {
  const int w = 45, h = 33;
  std::vector<std::uint8_t> rgb(w * h * 3), grey(w * h);
  const std::vector<std::uint8_t> texture = TexturedGray(w, h, 21);
  for (int i = 0; i < w * h; ++i) {
    rgb[3 * i] = texture[i];
    rgb[3 * i + 1] = static_cast<std::uint8_t>(255 - texture[i]);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(i * 7);
    // The grey is worked out from the stored bytes, after i * 7 has wrapped at 256, so both files
    // describe the same grey image.
    grey[i] = Luma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  const CannyResult colour = Canny(EncodePng(rgb, w, h, 3), 10, 30);
  ASSERT_FALSE(colour.null);
  EXPECT_TRUE(colour.file == Canny(GrayPng(grey, w, h), 10, 30).file);
}

TEST(GetCannyBmp, UndecodableBytesGiveNull) {
  const Bytes words = {'N', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '.'};
  const CannyResult r = Canny(words, 10, 20);
  EXPECT_TRUE(r.null);
  EXPECT_EQ(0, r.outLength);
  Bytes truncated = GrayPng(TexturedGray(20, 20, 1), 20, 20);
  // Half the file still begins with the PNG signature, so unlike the plain text it is recognised
  // as a PNG and fails later.
  truncated.resize(truncated.size() / 2);
  EXPECT_TRUE(Canny(truncated, 10, 20).null);
}

// 32,767 is the largest signed 16-bit value, so columns beyond it would expose a coordinate kept
// in 16 bits.
TEST(GetCannyBmp, WideImageBeyond32767Columns) {
  // A vertical step every 1,000 columns: the edges far right are found like those far left.
  const int w = 40000, h = 8;
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) gray[y * w + x] = (x / 1000) % 2 ? 200 : 20;
  const CannyResult r = Canny(GrayPng(gray, w, h), 30, 90);
  ASSERT_FALSE(r.null);
  const std::vector<std::uint8_t> edges = EdgePixels(r, w, h);
  auto column = [&](int x) {
    int n = 0;
    for (int y = 0; y < h; ++y) n += edges[y * w + x] == 255;
    return n;
  };
  int nearLeft = 0, nearRight = 0;
  // Both windows span 20 columns around a step from 20 up to 200, at 1,000 and at 39,000, so their
  // edge counts are comparable.
  for (int x = 990; x < 1010; ++x) nearLeft += column(x);
  for (int x = 38990; x < 39010; ++x) nearRight += column(x);
  // Without this, two windows with no edges at all would pass as equal.
  EXPECT_GT(nearLeft, 0);
  EXPECT_EQ(nearLeft, nearRight);
}

}  // namespace
}  // namespace imgseek::test
