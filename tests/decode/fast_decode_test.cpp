// The fast BMP, PNM, TGA and HDR decoders against stb_image itself: over the fixture corpus, over
// tables of every layout (depths, palettes, bit fields, orientation, run-length packets, odd
// widths), and over truncations and byte changes of them. A file the fast path takes must
// give stb_image's grey bytes, planes and alpha exactly, at any team size; the table rows also
// say whether the fast path must take the file, so that a layout silently handed to stb_image
// is caught too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fast_decode_difference.h"
#include "support/image_files.h"
#include "support/layout_files.h"

namespace imgseek::test {
namespace {

using fuzz::CompareFastWithStb;

// Compares at one, two and five threads (the tables' images are small, so a team needs a
// taller image: the corpus and the large rows cover sharing).
bool ExpectSameAsStb(const Bytes& file, const std::string& what) {
  bool taken = false;
  // The same bytes are decoded once per team size, so a result that depends on how rows are shared
  // out differs from stb_image in at least one of the runs.
  for (const int threads : {1, 2, 5}) {
    const auto check =
        CompareFastWithStb(file.data(), static_cast<std::int32_t>(file.size()), threads);
    // A null difference means agreement. The message is built only when the expectation fails, so
    // the null pointer of a passing run is not streamed.
    EXPECT_EQ(check.difference, nullptr)
        << what << " at " << threads << " threads: " << check.difference;
    // Each run overwrites the flag, so the caller gets the answer of the five-thread run. The
    // table tests compare it with their fast column, while the cut and changed files ignore it.
    taken = check.taken;
  }
  return taken;
}

// Binary mode keeps line-ending bytes as they are on every platform. A file that cannot be opened
// gives an empty result, which the corpus test skips.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(FastDecode, CorpusFilesDecodeAsStbImage) {
  const std::filesystem::path root = IMGSEEK_SOURCE_DIR;
  int taken = 0;
  for (const auto& folder : {root / "tests", root / "samples", root / "fuzz" / "regressions",
                             root / ".." / "shared" / "hostile-inputs"}) {
    // A folder that is absent is passed over, because the directory iterator would throw on it.
    if (!std::filesystem::exists(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      // 64 << 20 is 67,108,864 bytes. The limit bounds the test's time and memory, and keeps the
      // size well inside the int32_t it is cast to.
      if (!entry.is_regular_file() || entry.file_size() > (std::uintmax_t{64} << 20)) continue;
      const Bytes file = ReadFile(entry.path());
      if (file.empty()) continue;
      // The bool adds 0 or 1. The total is only printed, so corpus files may come and go without
      // changing an expected count; the comparison itself still fails the test on a difference.
      taken += ExpectSameAsStb(file, entry.path().string());
    }
  }
  std::printf("fast path took %d corpus files\n", taken);
}

struct BmpRow {
  const char* what;
  BmpLayout layout;
  bool fast;  // the fast path takes it
};

// Masks stand in the order red, green, blue, alpha, and a zero fourth entry means no alpha field.
// Here 31 << 10 is 0x7C00, so red takes bits 10 to 14, green 5 to 9 and blue 0 to 4.
constexpr std::uint32_t k555[4] = {31u << 10, 31u << 5, 31u, 0};
constexpr std::uint32_t k565[4] = {0xF800, 0x07E0, 0x001F, 0};
constexpr std::uint32_t k4444[4] = {0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr std::uint32_t k1555[4] = {31u << 10, 31u << 5, 31u, 0x8000};
// Fields whose bits are not adjacent: red is bits 15 and 13, green 10 and 8, blue 6 and 0, alpha
// 12 and 1. Code that assumes a field is one unbroken run of bits gives other values here.
constexpr std::uint32_t kSparse16[4] = {0xA000, 0x0500, 0x0041, 0x1002};
constexpr std::uint32_t kHigh16[4] = {0x00FF0000, 0xF800, 0x001F, 0};  // red past the 16 bits read
constexpr std::uint32_t kBgra[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr std::uint32_t kBgrx[4] = {0xFF0000, 0xFF00, 0xFF, 0};
constexpr std::uint32_t kRgba[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
// Fields narrower than a byte, each of another width or place: three bits of red at the top, six
// of green from bit 8, one of blue at bit 0 and one of alpha at bit 7. Each has to be widened to
// eight bits as stb_image does it.
constexpr std::uint32_t kSmall32[4] = {0x7u << 29, 0x3Fu << 8, 0x1, 0x80};
constexpr std::uint32_t kTen32[4] = {0x3FF00000, 0xFFC00, 0x3FF, 0};  // 10 bits: refused
constexpr std::uint32_t kEqual[4] = {0xFF, 0xFF, 0xFF, 0};            // refused

// Width, height and row order are left to the tests, which fill them in on a copy. Without masks
// the layout keeps the ones BmpLayout starts with.
BmpLayout Bmp(int headerSize, int bits, std::int32_t compression,
              const std::uint32_t* masks = nullptr) {
  BmpLayout l;
  l.headerSize = headerSize;
  l.bits = bits;
  l.compression = compression;
  if (masks != nullptr)
    for (int i = 0; i < 4; ++i) l.masks[i] = masks[i];
  return l;
}

// Sets all three fields together, so a row that wants only a gap or zero alpha must still give a
// palette count; those rows pass -1.
BmpLayout With(BmpLayout l, int paletteEntries, int gap = 0, bool zeroAlpha = false) {
  l.paletteEntries = paletteEntries;
  l.gap = gap;
  l.zeroAlpha = zeroAlpha;
  return l;
}

// The last column is checked both ways: a layout marked false that the fast path starts to take
// fails just like one marked true that it stops taking. Widening the fast path therefore means
// changing the rows here too.
const BmpRow kBmpRows[] = {
    {"24-bit", Bmp(40, 24, 0), true},
    {"24-bit V4", Bmp(108, 24, 0), true},
    {"24-bit V5", Bmp(124, 24, 0), true},
    {"24-bit V3 56", Bmp(56, 24, 0), true},
    {"24-bit core", Bmp(12, 24, 0), true},
    {"24-bit V4 negative compression, alpha mask", Bmp(108, 24, -5, kBgra), true},
    {"24-bit V4 negative compression, other alpha", Bmp(108, 24, -5, k4444), true},
    {"24-bit with a gap (refused)", With(Bmp(40, 24, 0), -1, 4), false},
    {"32-bit", Bmp(40, 32, 0), true},
    {"32-bit zero alpha", With(Bmp(40, 32, 0), -1, 0, true), true},
    {"32-bit V4 zero alpha", With(Bmp(108, 32, 0, kRgba), -1, 0, true), true},
    {"32-bit V5 fields BGRA", Bmp(124, 32, 3, kBgra), true},
    {"32-bit V5 fields BGRA zero alpha", With(Bmp(124, 32, 3, kBgra), -1, 0, true), true},
    {"32-bit fields BGRX", Bmp(40, 32, 3, kBgrx), true},
    {"32-bit V4 fields RGBA", Bmp(108, 32, 3, kRgba), true},
    {"32-bit V4 fields small", Bmp(108, 32, 3, kSmall32), true},
    {"32-bit 56 fields", Bmp(56, 32, 3, kRgba), true},
    {"32-bit V4 negative compression", Bmp(108, 32, -1, kSmall32), true},
    {"32-bit ten-bit fields (refused)", Bmp(40, 32, 3, kTen32), false},
    {"32-bit equal fields (refused)", Bmp(40, 32, 3, kEqual), false},
    {"32-bit core (refused)", Bmp(12, 32, 0), false},
    {"16-bit", Bmp(40, 16, 0), true},
    {"16-bit V4 raw", Bmp(108, 16, 0, k565), true},
    {"16-bit V4 raw keeps the header's alpha mask", Bmp(108, 16, 0, k4444), true},
    {"16-bit 565", Bmp(40, 16, 3, k565), true},
    {"16-bit V4 4444", Bmp(108, 16, 3, k4444), true},
    {"16-bit V5 1555", Bmp(124, 16, 3, k1555), true},
    {"16-bit 56 555", Bmp(56, 16, 3, k555), true},
    {"16-bit sparse fields", Bmp(108, 16, 3, kSparse16), true},
    {"16-bit fields past the pixel", Bmp(40, 16, 3, kHigh16), true},
    {"16-bit V4 no fields (refused)", Bmp(108, 16, 3), false},
    {"16-bit core (refused)", Bmp(12, 16, 0), false},
    {"16-bit negative compression V3 (refused)", Bmp(40, 16, -1, k565), false},
    {"8-bit", Bmp(40, 8, 0), true},
    {"8-bit V5", Bmp(124, 8, 0), true},
    {"8-bit 16 entries", With(Bmp(40, 8, 0), 16), true},
    {"8-bit 1 entry", With(Bmp(40, 8, 0), 1), true},
    {"8-bit 255 entries and a gap", With(Bmp(40, 8, 0), 255, 3), true},
    {"8-bit core", With(Bmp(12, 8, 0), 256, 12), true},
    {"8-bit core, palette counted short", Bmp(12, 8, 0), true},
    {"4-bit", Bmp(40, 4, 0), true},
    {"4-bit 3 entries", With(Bmp(40, 4, 0), 3), true},
    {"4-bit 256 entries", With(Bmp(40, 4, 0), 256), true},
    {"4-bit core", With(Bmp(12, 4, 0), 16, 12), true},
    {"1-bit", Bmp(40, 1, 0), true},
    {"1-bit 1 entry", With(Bmp(40, 1, 0), 1), true},
    {"1-bit core", With(Bmp(12, 1, 0), 2, 12), true},
    {"1-bit no palette (refused)", With(Bmp(40, 1, 0), 0), false},
    {"2-bit (refused)", Bmp(40, 2, 0), false},
    {"RLE8 (refused)", Bmp(40, 8, 1), false},
    {"48-bit (left to stb_image)", Bmp(40, 48, 0), false},
    {"8-bit fields (refused)", Bmp(40, 8, 3), false},
};

TEST(FastDecode, BmpLayoutsDecodeAsStbImage) {
  // The widths reach each amount of row padding: at 24 bits, widths 1, 2, 3 and 4 hold 3, 6, 9 and
  // 12 bytes and pad to 4, 8, 12 and 12. At 1 bit, 8 pixels fill one byte, 9 need a second, and 33
  // need five.
  for (const BmpRow& row : kBmpRows)
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33})
      for (const bool topDown : {false, true}) {
        BmpLayout l = row.layout;
        l.width = width;
        // Heights run from 1 to 5 along with the widths: width 4 gives 5 rows and width 5 gives a
        // single one.
        l.height = 1 + width % 5;
        l.topDown = topDown;
        const std::string what = std::string(row.what) + " width " + std::to_string(width) +
                                 (topDown ? " top-down" : " bottom-up");
        // A core header's height is unsigned: "top-down" there is a height past 65,000 rows.
        const bool fast = row.fast && !(topDown && l.headerSize == 12);
        EXPECT_EQ(ExpectSameAsStb(MakeBmp(l, width * 7 + topDown), what), fast) << what;
      }
}

struct PnmRow {
  const char* what;
  PnmLayout layout;
  bool fast;
};

// The kind is the digit after the P of the file's signature: 5 for grey, 6 for colour. The
// separator is a parameter because the format lets blanks, line breaks and comments stand between
// header numbers.
PnmLayout Pnm(char kind, int maxValue, const char* separator = " ") {
  PnmLayout l;
  l.kind = kind;
  l.maxValue = maxValue;
  l.separator = separator;
  return l;
}

// The maximum value decides the sample size: up to 255 a sample is one byte, from 256 it is two.
// The rows at 255, 256, 65535 and 65536 stand on both sides of that step and of the upper limit.
const PnmRow kPnmRows[] = {
    {"P6", Pnm('6', 255), true},
    {"P5", Pnm('5', 255), true},
    {"P6 maxval 15", Pnm('6', 15), true},
    {"P5 maxval 0", Pnm('5', 0), true},
    {"P6 16-bit", Pnm('6', 65535), true},
    {"P5 16-bit", Pnm('5', 65535), true},
    {"P5 maxval 256", Pnm('5', 256), true},
    {"P6 maxval past 16 bits (refused)", Pnm('6', 65536), false},
    {"P6 comments", Pnm('6', 255, "\n# a comment\r\n#another\n "), true},
    {"P5 tabs and returns", Pnm('5', 255, "\t\r\v\f"), true},
};

TEST(FastDecode, PnmLayoutsDecodeAsStbImage) {
  for (const PnmRow& row : kPnmRows)
    for (const int width : {1, 2, 3, 7, 16, 17}) {
      PnmLayout l = row.layout;
      l.width = width;
      l.height = 1 + width % 4;
      const std::string what = std::string(row.what) + " width " + std::to_string(width);
      EXPECT_EQ(ExpectSameAsStb(MakePnm(l, width), what), row.fast) << what;
    }
}

struct TgaRow {
  const char* what;
  TgaLayout layout;
  bool fast;
};

// Image types 1, 2 and 3 are palette, colour and grey; adding 8 gives the run-length form, as 10
// for colour. A maxIndex at or above paletteLength asks for indices past the palette's end: the
// short palette has 5 entries and a maxIndex of 9.
TgaLayout Tga(int type, int bits, int paletteBits = 0, int paletteLength = 0, int maxIndex = 255) {
  TgaLayout l;
  l.imageType = type;
  l.bits = bits;
  l.paletteBits = paletteBits;
  l.paletteLength = paletteLength;
  l.maxIndex = maxIndex;
  return l;
}

// Both fields move what follows them: the identification bytes sit between the header and the
// palette or pixels, so a decoder that ignores their length reads from the wrong place.
TgaLayout Offsets(TgaLayout l, int idLength, int paletteStart) {
  l.idLength = idLength;
  l.paletteStart = paletteStart;
  return l;
}

const TgaRow kTgaRows[] = {
    {"24-bit", Tga(2, 24), true},
    {"32-bit", Tga(2, 32), true},
    {"16-bit colour", Tga(2, 16), true},
    {"15-bit colour", Tga(2, 15), true},
    {"8-bit in a colour type", Tga(2, 8), true},
    {"grey 8", Tga(3, 8), true},
    {"grey 16 (with alpha)", Tga(3, 16), true},
    {"grey type, 24 bits", Tga(3, 24), true},
    {"identification field", Offsets(Tga(2, 24), 17, 0), true},
    {"RLE 24-bit", Tga(10, 24), true},
    {"RLE 32-bit", Tga(10, 32), true},
    {"RLE 16-bit colour", Tga(10, 16), true},
    {"RLE grey 8", Tga(11, 8), true},
    {"RLE grey 16", Tga(11, 16), true},
    {"palette 24", Tga(1, 8, 24, 256), true},
    {"palette 32", Tga(1, 8, 32, 256), true},
    {"palette 16", Tga(1, 8, 16, 256), true},
    {"palette 15", Tga(1, 8, 15, 256), true},
    {"palette 8 (grey entries)", Tga(1, 8, 8, 256), true},
    {"short palette", Tga(1, 8, 24, 5, 9), true},
    {"16-bit indices", Tga(1, 16, 24, 300, 400), true},
    {"palette start and identification", Offsets(Tga(1, 8, 24, 20, 30), 3, 7), true},
    {"RLE palette", Tga(9, 8, 24, 40, 60), true},
    {"RLE palette 16", Tga(9, 16, 16, 70, 80), true},
    {"no palette entries (refused)", Tga(1, 8, 24, 0, 0), false},
};

TEST(FastDecode, TgaLayoutsDecodeAsStbImage) {
  // A run-length packet covers at most 128 pixels, so a row of 130 cannot fit in one; the small
  // widths give rows of a few pixels instead.
  for (const TgaRow& row : kTgaRows)
    for (const int width : {1, 2, 3, 7, 16, 17, 130})
      for (const bool topDown : {false, true}) {
        TgaLayout l = row.layout;
        l.width = width;
        l.height = 1 + width % 5;
        l.topDown = topDown;
        const std::string what = std::string(row.what) + " width " + std::to_string(width) +
                                 (topDown ? " top-down" : " bottom-up");
        EXPECT_EQ(ExpectSameAsStb(MakeTga(l, width + topDown), what), row.fast) << what;
      }
}

struct HdrRow {
  const char* what;
  HdrLayout layout;
  bool fast;
};

// flatFrom counts rows from 0, so 1 means flat from the second row, and -1 means no such switch.
// flatRows limits how many flat rows the file holds, down to 0, with -1 for no limit.
HdrLayout Hdr(int width, int height, int flatFrom = -1, int flatRows = -1, int exponents = 256) {
  HdrLayout l;
  l.width = width;
  l.height = height;
  l.flatFrom = flatFrom;
  l.flatRows = flatRows;
  l.exponents = exponents;
  return l;
}

// Flat and run-length files, every exponent (and 0), and stb_image's starting over flat at a
// row that is not run-length, with the last pixel it read repeated once the file ends.
const HdrRow kHdrRows[] = {
    {"flat 1 wide", Hdr(1, 9), true},
    {"flat 7 wide", Hdr(7, 5), true},
    {"flat 32,768 wide", Hdr(32768, 2), true},
    {"run-length 8 wide", Hdr(8, 6), true},
    {"run-length 9 wide", Hdr(9, 5), true},
    {"run-length 127 wide", Hdr(127, 3), true},
    {"run-length 128 wide", Hdr(128, 3), true},
    {"run-length 300 wide", Hdr(300, 4), true},
    {"run-length, exponents of real pictures", Hdr(40, 7, -1, -1, 140), true},
    {"flat from the first row", Hdr(20, 6, 0), true},
    {"flat from the second row", Hdr(20, 6, 1), true},
    {"flat from the fourth row", Hdr(20, 6, 3), true},
    {"flat from the second row, one row held", Hdr(20, 6, 1, 1), true},
    {"flat from the fourth row, no row held (refused)", Hdr(20, 6, 3, 0), false},
};

TEST(FastDecode, HdrLayoutsDecodeAsStbImage) {
  // stb_image reads widths under 8 and from 32,768 up as flat, hence the rows at 7, 8 and 32,768.
  // A run holds at most 127 bytes and a literal stretch 128, hence 127, 128 and 300.
  for (const HdrRow& row : kHdrRows)
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      const std::string what = std::string(row.what) + " seed " + std::to_string(seed);
      EXPECT_EQ(ExpectSameAsStb(MakeHdr(row.layout, seed), what), row.fast) << what;
    }
}

// The last pixel repeated over four million pixels from 200 bytes: a run-length first row,
// then two flat pixels.
TEST(FastDecode, HdrRepeatedPixelDecodesAsStbImage) {
  // Row 0 is run-length, the flat part starts at row 1, and a flatRows of 0 leaves it without
  // pixels. The two pixels appended below are then the only flat data for 2048 x 2048 = 4,194,304
  // pixels.
  HdrLayout l = Hdr(2048, 2048, 1, 0);
  Bytes file = MakeHdr(l, 7);
  // Two pixels of four bytes, the exponent last. The first byte is 0x80 and not the 2 that opens a
  // run-length row, so the decoder turns to flat reading here. The second pixel is the one
  // repeated.
  file.insert(file.end(), {0x80, 0x40, 0x20, 0x81, 0x30, 0x60, 0x90, 0x82});
  EXPECT_TRUE(ExpectSameAsStb(file, "HDR 2048 x 2048 from 2 flat pixels"));
  // One flat pixel alone: past it the decoder reads a pixel it never filled.
  file.resize(file.size() - 4);
  EXPECT_FALSE(ExpectSameAsStb(file, "HDR 2048 x 2048 from 1 flat pixel"));
}

// Large enough for several threads (65,536 pixels each): rows shared out, joined in order.
TEST(FastDecode, SharedRowsDecodeAsStbImage) {
  BmpLayout bmp = Bmp(40, 24, 0);
  // 643 x 519 is 333,717 pixels, over five times 65,536, so the five-thread run has work for its
  // whole team. The odd width also gives padding: 1,929 bytes a row, stored as 1,932.
  bmp.width = 643;
  bmp.height = 519;
  EXPECT_TRUE(ExpectSameAsStb(MakeBmp(bmp, 1), "24-bit BMP 643 x 519"));
  bmp.bits = 32;
  // The layout is reused, so this setting also holds for the 8-bit picture after it.
  bmp.topDown = true;
  EXPECT_TRUE(ExpectSameAsStb(MakeBmp(bmp, 2), "32-bit BMP 643 x 519 top-down"));
  bmp.bits = 8;
  EXPECT_TRUE(ExpectSameAsStb(MakeBmp(bmp, 3), "8-bit BMP 643 x 519 top-down"));
  PnmLayout pnm = Pnm('6', 255);
  pnm.width = 701;
  pnm.height = 400;
  EXPECT_TRUE(ExpectSameAsStb(MakePnm(pnm, 4), "PPM 701 x 400"));
  TgaLayout tga = Tga(2, 24);
  tga.width = 640;
  tga.height = 480;
  EXPECT_TRUE(ExpectSameAsStb(MakeTga(tga, 5), "TGA 640 x 480"));
}

// Every cut of a few files, and random byte changes to every table's files: the fast path may
// leave any of them to stb_image, and must agree with it on the rest.
TEST(FastDecode, CutAndChangedFilesDecodeAsStbImage) {
  std::vector<Bytes> files;
  for (const BmpRow& row : kBmpRows) files.push_back(MakeBmp(row.layout, 11));
  for (const PnmRow& row : kPnmRows) files.push_back(MakePnm(row.layout, 12));
  for (const TgaRow& row : kTgaRows) files.push_back(MakeTga(row.layout, 13));
  // The limit of 4,096 pixels leaves out just the 32,768 x 2 picture; the next largest, 300 x 4,
  // has 1,200.
  for (const HdrRow& row : kHdrRows)  // stb_image's pow() per pixel: the small ones
    if (row.layout.width * row.layout.height <= 4096) files.push_back(MakeHdr(row.layout, 14));
  // The step grows with the file, which keeps it to fewer than 100 cuts: a file under 97 bytes is
  // cut at every length, one of 970 bytes at every eleventh.
  for (const Bytes& file : files)
    for (std::size_t cut = 1; cut < file.size(); cut += 1 + file.size() / 97) {
      const Bytes shorter(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      ExpectSameAsStb(shorter, "cut at " + std::to_string(cut));
    }
  // A fixed seed makes the sequence the same on each run, so the round number in a failure message
  // is enough to find the file again. Adding a table row changes which file each round picks.
  std::mt19937 random(2027);
  for (int round = 0; round < 40000; ++round) {
    Bytes file = files[random() % files.size()];
    const int changes = 1 + static_cast<int>(random() % 4);
    // Half of the positions are drawn from the first 80 bytes, or from the whole of a shorter
    // file, and the others from anywhere. Two changes may hit the same byte.
    for (int c = 0; c < changes; ++c) {
      // Mostly in the header, where the layouts are decided.
      const std::size_t at =
          random() % 2 ? random() % std::min<std::size_t>(file.size(), 80) : random() % file.size();
      // One change in three flips a single bit, which tends to give a nearby, still plausible
      // value: flipping bit 3 of a depth of 24 gives 16. The others put in a random byte, which
      // may equal the old one.
      file[at] = static_cast<unsigned char>(random() % 3 == 0 ? file[at] ^ (1u << (random() % 8))
                                                              : random());
    }
    ExpectSameAsStb(file, "changed file, round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace imgseek::test
