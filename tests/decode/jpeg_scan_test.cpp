// JPEG scans that repeat work are refused before stb_image 2.27 runs them (it runs each scan
// over every block of its components, data or none); valid progressive and sequential files of
// any number of scans decode exactly as the bare call decodes them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <string>
#include <utility>

#include "decode/decode_gray.h"
#include "support/decoded_gray.h"
#include "support/image_files.h"
#include "support/jpeg_scans.h"

namespace imgseek::test {
namespace {

std::vector<std::uint8_t> Rgb(int width, int height) {
  const auto g = TexturedGray(width, height, 9);
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; ++i)
    rgb.insert(rgb.end(),
               {g[i], static_cast<std::uint8_t>(255 - g[i]), static_cast<std::uint8_t>(i * 13)});
  return rgb;
}

Bytes Grey(int width, int height, const std::vector<JpegScan>& scans) {
  return EncodeJpegScans(TexturedGray(width, height, 5), width, height, 1, scans);
}

Bytes Colour(int width, int height, const std::vector<JpegScan>& scans) {
  return EncodeJpegScans(Rgb(width, height), width, height, 3, scans);
}

// Each component in a sequential scan of its own.
const std::vector<JpegScan> kOneScanAComponent = {
    {{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}};

// Where each scan of an encoder's file starts and ends: its header, then its data up to the
// next marker that is neither a stuffed byte nor a restart.
std::vector<std::pair<std::size_t, std::size_t>> ScanSpans(const Bytes& jpeg) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t i = 2; i + 3 < jpeg.size();) {
    const unsigned marker = jpeg[i + 1];
    const std::size_t end = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    if (marker != 0xDA) {
      i = end;
      continue;
    }
    std::size_t j = end;
    while (j + 1 < jpeg.size() &&
           !(jpeg[j] == 0xFF && jpeg[j + 1] != 0 && (jpeg[j + 1] < 0xD0 || jpeg[j + 1] > 0xD7)))
      ++j;
    spans.emplace_back(i, j);
    i = j;
  }
  return spans;
}

struct Named {
  const char* what;
  Bytes file;
};

TEST(JpegScans, ValidFilesOfAnyScanCountDecodeAsTheBareCall) {
  struct Case {
    const char* what;
    Bytes file;
    std::size_t scans;
  };
  const Case cases[] = {
      {"progressive colour 1 x 1", Colour(1, 1, {}), 10},
      {"progressive colour 13 x 9", Colour(13, 9, {}), 10},
      {"progressive colour 333 x 211", Colour(333, 211, {}), 10},
      {"progressive grey 7 x 5", Grey(7, 5, {}), 6},
      {"progressive grey 640 x 480", Grey(640, 480, {}), 6},
      {"progressive grey, every bit of every coefficient a scan",
       Grey(24, 16, EverySingleBitScan(1)), 704},
      {"progressive colour, every bit of every coefficient a scan",
       Colour(17, 11, EverySingleBitScan(3)), 3 * 704},
      {"sequential colour, a scan a component", Colour(45, 31, kOneScanAComponent), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.scans, ScanSpans(c.file).size());
    const auto bare = BareDecodedGray(c.file);
    ASSERT_FALSE(bare.empty());
    EXPECT_EQ(bare, DecodedGray(c.file));
  }
}

void PutSegment(Bytes& out, unsigned marker, const Bytes& body) {
  const std::size_t length = body.size() + 2;
  out.insert(out.end(),
             {0xFF, static_cast<unsigned char>(marker), static_cast<unsigned char>(length >> 8),
              static_cast<unsigned char>(length & 255)});
  out.insert(out.end(), body.begin(), body.end());
}

// A progressive grey file whose scans are all the same header without data: a DC first scan,
// or a band of AC coefficients 1..63 whose Huffman table reads the decoder's zero bits as
// coefficients, so that each scan decodes 63 of them in every block.
Bytes RepeatedEmptyScans(int width, int height, int scans, bool acBand) {
  Bytes file = {0xFF, 0xD8};
  Bytes quantisation(65, 1);
  quantisation[0] = 0;
  PutSegment(file, 0xDB, quantisation);
  PutSegment(file, 0xC2,
             {8, static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 255),
              static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 255), 1, 1,
              0x11, 0});
  Bytes table(18, 0);
  table[1] = 1;                   // one code of 1 bit
  PutSegment(file, 0xC4, table);  // DC table 0: category 0
  table[0] = 0x10;
  table[17] = 0x01;
  PutSegment(file, 0xC4, table);  // AC table 0: run 0, size 1
  for (int i = 0; i < scans; ++i)
    PutSegment(file, 0xDA,
               {1, 1, 0, static_cast<unsigned char>(acBand ? 1 : 0),
                static_cast<unsigned char>(acBand ? 63 : 0), 0});
  file.insert(file.end(), {0xFF, 0xD9});
  return file;
}

// The file with its scan number `n` sent twice.
Bytes WithScanTwice(const Bytes& jpeg, std::size_t n) {
  const auto [begin, end] = ScanSpans(jpeg).at(n);
  Bytes file(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  file.insert(file.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(begin), jpeg.end());
  return file;
}

TEST(JpegScans, ScansThatRepeatWorkAreRefused) {
  const Bytes progressive = Colour(64, 48, {});
  const Bytes sequential = Colour(45, 31, kOneScanAComponent);
  const Named cases[] = {
      {"200 empty DC scans at 1024 x 1024", RepeatedEmptyScans(1024, 1024, 200, false)},
      {"20 empty AC scans at 1024 x 1024", RepeatedEmptyScans(1024, 1024, 20, true)},
      {"progressive file with its first scan twice", WithScanTwice(progressive, 0)},
      {"progressive file with its last refinement twice",
       WithScanTwice(progressive, ScanSpans(progressive).size() - 1)},
      {"sequential file with a component's scan twice", WithScanTwice(sequential, 1)},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(DecodedGray(c.file).empty());
  }
}

}  // namespace
}  // namespace imgseek::test
