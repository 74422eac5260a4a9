// The fast PNG decoder against stb_image: 8-bit grey, grey + alpha, RGB and RGBA with every
// filter type, odd widths, image data split over chunks, ancillary chunks, stored and
// compressed deflate blocks; and the PNGs it must leave to stb_image (palettes, transparency,
// interlacing, other depths, streams longer or shorter than the rows, filter types past 4).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fast_decode_difference.h"
#include "support/png_parts.h"

namespace imgseek::test {
namespace {

struct PngCase {
  const char* what;
  // PNG's own numbers: 0 is grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGBA.
  int colourType = 6;
  int depth = 8;
  bool interlaced = false;
  int idatChunks = 1;            // the zlib stream cut into this many IDAT chunks
  bool stored = false;           // stored deflate blocks instead of compressed ones
  int extraRawBytes = 0;         // bytes past (positive) or short of (negative) the rows
  bool badFilter = false;        // one row with filter type 5
  std::vector<PngChunk> before;  // chunks between IHDR and the image data
  std::vector<PngChunk> after;   // chunks between the image data and IEND
  bool flat = false;             // filter 0 and samples 0 or 1: transparency colours do occur
  // Whether the fast decoder must take the file. It is checked only in builds that define
  // IMGSEEK_FAST_PNG; in others LayoutsDecodeAsStbImage expects no file to be taken.
  bool fast = true;
};

// Samples per pixel. A palette image stores one index per pixel, so type 3 counts as 1 like grey.
int Channels(int colourType) {
  return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// A zlib stream of stored blocks (the checksum left 0: the decoders do not read it).
Bytes StoredZlib(const Bytes& raw) {
  // The two bytes of a zlib header, read as one big-endian number, must divide by 31: 0x7801 is
  // 30,721, or 31 x 991.
  Bytes z = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs before the test so that empty input still gets one final block of length 0;
  // without it the stream would have no end.
  do {
    // A stored block gives its length in 16 bits, so longer data is split into blocks of at most
    // 65,535 bytes.
    const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // The first byte marks the last block, then come the length and its complement, low byte
    // first. A length of 300 is written as 2C 01 D3 FE.
    z.insert(z.end(), {static_cast<unsigned char>(last ? 1 : 0), static_cast<unsigned char>(n),
                       static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n),
                       static_cast<unsigned char>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  z.insert(z.end(), 4, 0);
  return z;
}

Bytes MakePng(const PngCase& c, int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  // The stored images: the whole one, or the seven passes (empty ones store nothing).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> images = {{width, height}};
  if (c.interlaced) images = Adam7Passes(width, height);
  Bytes raw;
  for (const auto& [w, h] : images) {
    // A narrow image has passes without columns: at width 1 the second, fourth and sixth are
    // empty. Without this line such a pass could add filter bytes for rows that a decoder does not
    // expect.
    if (w == 0 || h == 0) continue;
    // Rows end on a whole byte: 9 grey pixels of 1 bit need (9 + 7) / 8 = 2 bytes, and 5 RGB
    // pixels of 16 bits need 30.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(w) * Channels(c.colourType) * c.depth + 7) / 8;
    for (std::uint32_t y = 0; y < h; ++y) {
      // The filter type moves on by one each row, starting from the seed, so five rows use all
      // five. With seed 9 the first row has type 4, which must then treat the missing row above as
      // zeros.
      raw.push_back(static_cast<unsigned char>(c.badFilter && y == h / 2 ? 5
                                               : c.flat                  ? 0
                                                                         : (y + seed) % 5));
      // Flat images use only the bytes 0 and 1, which makes a given transparent colour likely: an
      // 8-bit RGB pixel equals (1, 0, 1) about once in eight. With random bytes it would almost
      // never occur.
      for (std::size_t i = 0; i < rowBytes; ++i)
        raw.push_back(static_cast<unsigned char>(c.flat              ? random() % 2
                                                 : random() % 7 == 0 ? 0
                                                                     : random()));
    }
  }
  if (c.extraRawBytes > 0) raw.insert(raw.end(), static_cast<std::size_t>(c.extraRawBytes), 0);
  if (c.extraRawBytes < 0) raw.resize(raw.size() - static_cast<std::size_t>(-c.extraRawBytes));
  const Bytes z = c.stored ? StoredZlib(raw) : Deflated(raw);
  std::vector<PngChunk> chunks = {PngHeader(width, height, c.depth, c.colourType, c.interlaced)};
  chunks.insert(chunks.end(), c.before.begin(), c.before.end());
  for (int k = 0; k < c.idatChunks; ++k) {
    // Each chunk starts where the one before it ended, so no byte is lost or doubled: 10 bytes in
    // 3 chunks are cut at 0, 3, 6 and 10. The cuts ignore block borders, so a decoder must join
    // the chunks before inflating.
    const std::size_t from = z.size() * k / c.idatChunks, to = z.size() * (k + 1) / c.idatChunks;
    chunks.push_back({"IDAT", Bytes(z.begin() + static_cast<std::ptrdiff_t>(from),
                                    z.begin() + static_cast<std::ptrdiff_t>(to))});
  }
  chunks.insert(chunks.end(), c.after.begin(), c.after.end());
  return PngFromChunks(chunks);
}

PngCase Case(const char* what, int colourType, int depth = 8) {
  PngCase c;
  c.what = what;
  c.colourType = colourType;
  c.depth = depth;
  return c;
}

// `entries` random RGB entries, or `entries` alphas for tRNS.
PngChunk Palette(int entries, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data;
  for (int i = 0; i < 3 * entries; ++i) data.push_back(static_cast<unsigned char>(random()));
  return {"PLTE", data};
}
PngChunk Alphas(int entries) {
  Bytes data;
  // The values wrap at 256: entry 0 is fully transparent, entry 6 has 222 and entry 7 has 259 -
  // 256 = 3.
  for (int i = 0; i < entries; ++i) data.push_back(static_cast<unsigned char>(i * 37));
  return {"tRNS", data};
}

std::vector<PngCase> Cases() {
  std::vector<PngCase> cases = {Case("grey", 0), Case("grey and alpha", 4), Case("RGB", 2),
                                Case("RGBA", 6)};
  // The same variable serves for the cases that follow. Assigning a new Case() to it resets every
  // field, so a flag such as stored does not carry over into the next case.
  PngCase c = Case("RGB in 3 chunks", 2);
  c.idatChunks = 3;
  cases.push_back(c);
  c = Case("RGBA in 7 chunks, stored blocks", 6);
  c.idatChunks = 7, c.stored = true;
  cases.push_back(c);
  c = Case("grey, stored blocks", 0);
  c.stored = true;
  cases.push_back(c);
  c = Case("RGB with text and gamma chunks", 2);
  c.before = {{"tEXt", {'a', 0, 'b'}}, {"gAMA", {0, 0, 0xB1, 0x8F}}};
  cases.push_back(c);
  c = Case("RGBA, bytes past the rows", 6);
  c.extraRawBytes = 9, c.fast = false;
  cases.push_back(c);
  c = Case("RGB, rows cut short (refused)", 2);
  c.extraRawBytes = -1, c.fast = false;
  cases.push_back(c);
  c = Case("RGB, filter type 5 (refused)", 2);
  c.badFilter = true, c.fast = false;
  cases.push_back(c);
  for (const int colourType : {0, 2, 3, 4, 6})
    for (const int depth : {1, 2, 4, 8, 16}) {
      // Skips the pairs PNG does not allow: colour or alpha types below 8 bits, and a palette at
      // 16. That leaves 15 interlaced cases.
      if ((colourType != 0 && colourType != 3 && depth < 8) || (colourType == 3 && depth == 16))
        continue;
      c = Case("interlaced", colourType, depth);
      c.interlaced = true;
      // The pixels are random indices, so the palette needs all 1 << depth entries, 16 at depth 4,
      // for each index to have a colour.
      if (colourType == 3) c.before = {Palette(1 << depth, 11)};
      cases.push_back(c);
    }
  for (const int colourType : {0, 2, 4, 6}) {
    cases.push_back(Case("16-bit", colourType, 16));
    c = Case("16-bit in 4 chunks, stored", colourType, 16);
    c.idatChunks = 4, c.stored = true;
    cases.push_back(c);
  }
  c = Case("16-bit grey with tRNS", 0, 16);
  c.before = {{"tRNS", {0, 1}}}, c.flat = true;
  cases.push_back(c);
  c = Case("16-bit RGB with tRNS", 2, 16);
  // Three big-endian 16-bit samples: 1, 0 and 256. The last one is set only in its upper byte, so
  // comparing lower bytes alone would also make pixels transparent that should not be.
  c.before = {{"tRNS", {0, 1, 0, 0, 1, 0}}}, c.flat = true;
  cases.push_back(c);
  c = Case("interlaced RGB with tRNS", 2);
  c.interlaced = true, c.before = {{"tRNS", {0, 1, 0, 0, 0, 1}}}, c.flat = true;
  cases.push_back(c);
  c = Case("interlaced palette, bytes past the rows", 3);
  c.interlaced = true, c.before = {Palette(256, 12)}, c.extraRawBytes = 3, c.fast = false;
  cases.push_back(c);
  cases.push_back(Case("grey 1-bit", 0, 1));
  cases.push_back(Case("grey 2-bit", 0, 2));
  cases.push_back(Case("grey 4-bit", 0, 4));
  c = Case("RGB with tRNS", 2);
  c.before = {{"tRNS", {0, 1, 0, 0, 0, 1}}}, c.flat = true;
  cases.push_back(c);
  c = Case("grey with tRNS", 0);
  // tRNS stores two bytes at any depth, and an 8-bit image uses just the lower one. 0x1201
  // therefore makes grey 1 transparent, whatever the 0x12 says.
  c.before = {{"tRNS", {0x12, 1}}}, c.flat = true;
  cases.push_back(c);
  c = Case("grey 1-bit with tRNS", 0, 1);
  c.before = {{"tRNS", {0, 1}}};
  cases.push_back(c);
  c = Case("grey 2-bit with a tRNS past its depth", 0, 2);
  c.before = {{"tRNS", {0, 2}}};
  cases.push_back(c);
  c = Case("RGB with a suggested palette", 2);
  c.before = {Palette(3, 1)};
  cases.push_back(c);
  for (const int depth : {1, 2, 4, 8}) {
    c = Case("palette", 3, depth);
    c.before = {Palette(1 << depth, 2)};
    cases.push_back(c);
    c = Case("palette with tRNS", 3, depth);
    // From depth 2 up there are fewer alphas than colours, 129 for 256 at depth 8, and the entries
    // past them count as opaque.
    c.before = {Palette(1 << depth, 3), Alphas((1 << depth) / 2 + 1)};
    cases.push_back(c);
  }
  c = Case("short palette (the guards fill it)", 3);
  c.before = {Palette(10, 4), Alphas(3)};
  cases.push_back(c);
  c = Case("two palettes, the second shorter", 3, 4);
  c.before = {Palette(16, 5), Alphas(16), Palette(5, 6)};
  cases.push_back(c);
  c = Case("palette after the image data", 3, 2);
  c.before = {Palette(4, 7)}, c.after = {Palette(4, 8)};
  cases.push_back(c);
  c = Case("palette, no PLTE (refused)", 3);
  c.fast = false;
  cases.push_back(c);
  c = Case("palette, tRNS after the image data (refused)", 3);
  c.before = {Palette(256, 9)}, c.after = {Alphas(4)}, c.fast = false;
  cases.push_back(c);
  c = Case("palette, tRNS longer than the palette (refused)", 3, 1);
  c.before = {Palette(2, 10), Alphas(3)}, c.fast = false;
  cases.push_back(c);
  c = Case("RGBA with tRNS (refused)", 6);
  c.before = {{"tRNS", {0, 1, 0, 0, 0, 1}}}, c.fast = false;
  cases.push_back(c);
  c = Case("PLTE of 4 bytes (refused)", 2);
  c.before = {{"PLTE", {1, 2, 3, 4}}}, c.fast = false;
  cases.push_back(c);
  c = Case("RGB 4-bit (left to stb_image)", 2, 4);
  c.fast = false;
  cases.push_back(c);
  c = Case("unknown critical chunk (refused)", 2);
  c.before = {{"ABCD", {1}}}, c.fast = false;
  cases.push_back(c);
  return cases;
}

bool ExpectSameAsStb(const Bytes& file, const std::string& what) {
  bool taken = false;
  for (const int threads : {1, 3}) {
    const auto check =
        fuzz::CompareFastWithStb(file.data(), static_cast<std::int32_t>(file.size()), threads);
    EXPECT_EQ(check.difference, nullptr) << what << ": " << check.difference;
    taken = check.taken;
  }
  return taken;
}

TEST(FastPng, LayoutsDecodeAsStbImage) {
  for (const PngCase& c : Cases())
    for (const int width : {1, 2, 3, 5, 9, 16, 17, 100}) {
      const std::string what = std::string(c.what) + " width " + std::to_string(width) + " depth " +
                               std::to_string(c.depth) + " colour type " +
                               std::to_string(c.colourType);
      // Interlaced images get up to 10 rows instead of 6, as the passes split the rows among them
      // and need more height to hold pixels.
      const int height = c.interlaced ? 1 + width % 11 : 1 + width % 6;
      const bool taken = ExpectSameAsStb(MakePng(c, width, height, width), what);
#if defined(IMGSEEK_FAST_PNG)
      EXPECT_EQ(taken, c.fast) << what;
#else
      EXPECT_FALSE(taken) << what;
#endif
    }
}

TEST(FastPng, LargeImagesDecodeAsStbImage) {
  for (const int colourType : {2, 6}) {
    const Bytes file = MakePng(Case("large", colourType), 700, 400, 5);
    ExpectSameAsStb(file, "700 x 400");
  }
  // Rows of more than 1 MB, which a team inflates on one thread and unfilters on another
  // behind it, also where the rows refuse the file halfway or the stream is cut or too long.
  PngCase c = Case("RGBA", 6);
  // At 1100 x 600 the three hold about 2.6, 4.0 and 1.3 million bytes, so each is past the 1 MB
  // mark.
  std::vector<PngCase> large = {c, Case("RGB 16-bit", 2, 16), Case("grey and alpha", 4)};
  c.badFilter = true, c.fast = false;
  large.push_back(c);
  c = Case("RGBA, stream cut", 6);
  // A row takes 1 + 4,400 bytes, so losing 3,000 shortens only the last one: 599 rows are whole
  // before the lack shows.
  c.extraRawBytes = -3000, c.fast = false;
  large.push_back(c);
  c = Case("RGBA, stream too long", 6);
  c.extraRawBytes = 5, c.fast = false;
  large.push_back(c);
  for (const PngCase& l : large) {
    const bool taken =
        ExpectSameAsStb(MakePng(l, 1100, 600, 9), std::string(l.what) + " 1100 x 600");
#if defined(IMGSEEK_FAST_PNG)
    EXPECT_EQ(taken, l.fast) << l.what;
#endif
  }
}

// Cuts and byte changes: the fast path may leave any of them to stb_image, and must agree with
// it on the rest.
TEST(FastPng, CutAndChangedFilesDecodeAsStbImage) {
  std::vector<Bytes> files;
  for (const PngCase& c : Cases()) files.push_back(MakePng(c, 9, 4, 3));
  for (const Bytes& file : files)
    for (std::size_t cut = 1; cut < file.size(); cut += 1 + file.size() / 61)
      ExpectSameAsStb(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)), "cut");
  std::mt19937 random(77);
  for (int round = 0; round < 20000; ++round) {
    Bytes file = files[random() % files.size()];
    for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k) {
      // Positions are drawn evenly over the whole file, chunk checksums included, and these are
      // not computed anew. stb_image does not check them, so a file with a wrong checksum can
      // still decode there.
      const std::size_t at = random() % file.size();
      file[at] =
          static_cast<unsigned char>(random() % 2 ? file[at] ^ (1u << (random() % 8)) : random());
    }
    ExpectSameAsStb(file, "changed, round " + std::to_string(round));
  }
}

}  // namespace
}  // namespace imgseek::test
