// Pixel indices past a short palette read black, the same on every call and every build: stb_image
// 2.27 keeps BMP and PNG palettes in 256-entry stack arrays and fills only the entries the file
// gives, so such an index used to read whatever an earlier call left on the stack.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <string>

#include "decode/decode_gray.h"
#include "decode/palette_fill.h"
#include "support/decoded_gray.h"
#include "support/image_files.h"
#include "support/png_parts.h"

namespace imgseek::test {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr int kW = 13, kH = 5;  // odd width: packed and padded rows

// Fills the stack below the caller's frame, where the decoder's frames will lie next.
[[gnu::noinline]] void DirtyStack(unsigned char value) {
  volatile unsigned char junk[1 << 16];
  for (auto& b : junk) b = value;
}

std::vector<Rgb> Colours(int count) {
  std::vector<Rgb> palette;
  for (int i = 0; i < count; ++i)
    palette.push_back({static_cast<std::uint8_t>(200 - i * 3),
                       static_cast<std::uint8_t>(40 + i * 5), static_cast<std::uint8_t>(90 + i)});
  return palette;
}

// Every index a pixel of `bits` bits can hold, several times over.
std::vector<std::uint8_t> Indices(int bits) {
  std::vector<std::uint8_t> indices;
  for (int i = 0; i < kW * kH; ++i)
    indices.push_back(static_cast<std::uint8_t>((i * 7 + 3) % (1 << bits)));
  return indices;
}

// The grey of each pixel when the entries past the palette are black.
std::vector<std::uint8_t> Expected(const std::vector<Rgb>& palette,
                                   const std::vector<std::uint8_t>& indices) {
  std::vector<std::uint8_t> gray;
  for (std::uint8_t i : indices)
    gray.push_back(i < palette.size() ? Luma(palette[i][0], palette[i][1], palette[i][2]) : 0);
  return gray;
}

void Put(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Rows bottom-up, `bits` bits a pixel packed from the high bits, each row padded to 4 bytes.
Bytes PackedBmpRows(const std::vector<std::uint8_t>& indices, int bits) {
  const int rowBytes = (kW * bits + 7) / 8, stride = (rowBytes + 3) & ~3;
  Bytes rows;
  for (int y = kH - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < kW; ++x) {
      const int bit = x * bits;
      row[static_cast<std::size_t>(bit / 8)] |=
          static_cast<unsigned char>(indices[y * kW + x] << (8 - bits - bit % 8));
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

// A palette BMP as the decoder reads it: the palette holds (offset - 14 - header) / 4 entries
// with a 40-byte header, and (offset - 38) / 3 with the 12-byte one (its quirk). `offset`
// below 0 puts the pixels right after the given entries.
Bytes PaletteBmp(int bits, int headerSize, const std::vector<Rgb>& palette,
                 const std::vector<std::uint8_t>& indices, int offset = -1) {
  const bool core = headerSize == 12;
  Bytes entries;
  for (const Rgb& c : palette) {
    entries.insert(entries.end(), {c[2], c[1], c[0]});
    if (!core) entries.push_back(0);
  }
  if (core) entries.resize(entries.size() + 12, 0);
  const int start = 14 + headerSize;
  if (offset < 0) offset = start + static_cast<int>(entries.size());
  const Bytes rows = PackedBmpRows(indices, bits);
  Bytes out = {'B', 'M'};
  Put(out, static_cast<std::uint32_t>(offset + rows.size()), 4);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(offset), 4);
  Put(out, static_cast<std::uint32_t>(headerSize), 4);
  if (core) {
    Put(out, kW, 2);
    Put(out, kH, 2);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(bits), 2);
  } else {
    for (std::uint32_t v : {std::uint32_t{kW}, std::uint32_t{kH}}) Put(out, v, 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(bits), 2);
    for (std::uint32_t v : {0u, static_cast<std::uint32_t>(rows.size()), 0u, 0u,
                            static_cast<std::uint32_t>(palette.size()), 0u})
      Put(out, v, 4);
  }
  if (static_cast<int>(out.size()) <= offset) {
    out.insert(out.end(), entries.begin(), entries.end());
    out.resize(static_cast<std::size_t>(offset), 0);
  } else {
    out.resize(static_cast<std::size_t>(start), 0);
  }
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

PngChunk Plte(const std::vector<Rgb>& palette) {
  PngChunk plte{"PLTE", {}};
  for (const Rgb& c : palette) plte.data.insert(plte.data.end(), c.begin(), c.end());
  return plte;
}

// Rows of `bits`-bit indices packed from the high bits, each after filter byte 0.
Bytes PngIndexRows(const std::vector<std::uint8_t>& indices, int bits) {
  const int rowBytes = (kW * bits + 7) / 8;
  Bytes raw;
  for (int y = 0; y < kH; ++y) {
    raw.push_back(0);
    Bytes row(static_cast<std::size_t>(rowBytes), 0);
    for (int x = 0; x < kW; ++x) {
      const int bit = x * bits;
      row[static_cast<std::size_t>(bit / 8)] |=
          static_cast<unsigned char>(indices[y * kW + x] << (8 - bits - bit % 8));
    }
    raw.insert(raw.end(), row.begin(), row.end());
  }
  return raw;
}

Bytes PalettePng(int bits, const std::vector<PngChunk>& beforeData,
                 const std::vector<std::uint8_t>& indices) {
  std::vector<PngChunk> chunks = {PngHeader(kW, kH, bits, 3, false)};
  chunks.insert(chunks.end(), beforeData.begin(), beforeData.end());
  chunks.push_back({"IDAT", Deflated(PngIndexRows(indices, bits))});
  return PngFromChunks(chunks);
}

struct Case {
  const char* what;
  Bytes file;
  std::vector<std::uint8_t> expected;
};

std::vector<Case> ShortPaletteCases() {
  const auto two = Colours(2), one = Colours(1);
  std::vector<Rgb> ramp;
  for (int i = 0; i < 256; ++i)
    ramp.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                    static_cast<std::uint8_t>(255 - i)});
  // A later, shorter PLTE replaces the first entries only; the rest keep the earlier colours.
  std::vector<Rgb> rampUnderTwo = ramp;
  rampUnderTwo[0] = two[0];
  rampUnderTwo[1] = two[1];
  const PngChunk twoAlphas{"tRNS", {0, 128}};
  return {
      {"8-bit BMP, 2 entries", PaletteBmp(8, 40, two, Indices(8)), Expected(two, Indices(8))},
      {"4-bit BMP, 2 entries", PaletteBmp(4, 40, two, Indices(4)), Expected(two, Indices(4))},
      {"1-bit BMP, 1 entry", PaletteBmp(1, 40, one, Indices(1)), Expected(one, Indices(1))},
      {"8-bit BMP, 124-byte header, 2 entries", PaletteBmp(8, 124, two, Indices(8)),
       Expected(two, Indices(8))},
      {"8-bit OS/2 BMP, 2 entries", PaletteBmp(8, 12, two, Indices(8)), Expected(two, Indices(8))},
      {"8-bit BMP whose pixel offset lies inside its header", PaletteBmp(8, 40, {}, Indices(8), 40),
       std::vector<std::uint8_t>(kW * kH, 0)},
      {"8-bit PNG, 2-entry PLTE", PalettePng(8, {Plte(two)}, Indices(8)),
       Expected(two, Indices(8))},
      {"4-bit PNG, 2-entry PLTE", PalettePng(4, {Plte(two)}, Indices(4)),
       Expected(two, Indices(4))},
      {"2-bit PNG, 1-entry PLTE", PalettePng(2, {Plte(one)}, Indices(2)),
       Expected(one, Indices(2))},
      {"1-bit PNG, 1-entry PLTE", PalettePng(1, {Plte(one)}, Indices(1)),
       Expected(one, Indices(1))},
      {"8-bit PNG, 2-entry PLTE and tRNS", PalettePng(8, {Plte(two), twoAlphas}, Indices(8)),
       Expected(two, Indices(8))},
      {"8-bit PNG, 256-entry PLTE then a 2-entry one",
       PalettePng(8, {Plte(ramp), Plte(two)}, Indices(8)), Expected(rampUnderTwo, Indices(8))},
  };
}

TEST(PaletteIndex, IndicesPastAShortPaletteReadBlackWhateverTheStackHeld) {
  for (const Case& c : ShortPaletteCases()) {
    SCOPED_TRACE(c.what);
    for (unsigned char junk : {0xAB, 0x5C}) {
      DirtyStack(junk);
      EXPECT_EQ(c.expected, DecodedGray(c.file)) << "stack filled with " << int{junk};
    }
  }
}

// A palette shorter than the pixel depth allows, with every index inside it: as before.
TEST(PaletteIndex, IndicesInsideAShortPaletteDecodeAsTheBareCall) {
  std::vector<std::uint8_t> inside;
  for (int i = 0; i < kW * kH; ++i) inside.push_back(static_cast<std::uint8_t>(i % 16));
  const auto sixteen = Colours(16);
  const Case cases[] = {
      {"8-bit BMP, 16 entries", PaletteBmp(8, 40, sixteen, inside), Expected(sixteen, inside)},
      {"8-bit OS/2 BMP, 16 entries", PaletteBmp(8, 12, sixteen, inside), Expected(sixteen, inside)},
      {"8-bit PNG, 16-entry PLTE", PalettePng(8, {Plte(sixteen)}, inside),
       Expected(sixteen, inside)},
      {"8-bit PNG, 16-entry PLTE and tRNS",
       PalettePng(8, {Plte(sixteen), {"tRNS", {1, 2, 3}}}, inside), Expected(sixteen, inside)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, BareDecodedGray(c.file));
    EXPECT_EQ(c.expected, DecodedGray(c.file));
  }
}

// The mended PNG is a valid PNG in its own right: the added chunk carries its CRC.
TEST(PaletteIndex, FilledPngCopyKeepsEveryChunkCrc) {
  const Bytes file = PalettePng(8, {Plte(Colours(2))}, Indices(8));
  std::vector<unsigned char> copy;
  PngWithFullPalette(file.data(), static_cast<std::int32_t>(file.size()), copy);
  ASSERT_EQ(file.size() + 12 + 768, copy.size());
  EXPECT_TRUE(PngChunksCarryTheirCrc(Bytes(copy.begin(), copy.end())));
}

}  // namespace
}  // namespace imgseek::test
