/*
 * Builds image files byte by byte from a layout struct, with the header fields taken from the
 * struct and the pixel bytes from a seeded generator. Each maker owns its std::mt19937, so the
 * same layout and seed give the same file. The bytes depend on the order of the random draws: an
 * added or dropped draw changes everything after it. Header values are not checked, which lets a
 * test ask for files that a decoder should refuse.
 */
#include "support/layout_files.h"

#include <random>
#include <string>

namespace imgseek::test {
namespace {

void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Overwrites four bytes that are already in the buffer, low byte first; it does not grow it.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// The file size at byte 2 and the pixel offset at byte 10 are written as 0 and set once the parts
// before them are complete. The info header starts at byte 14.
Bytes MakeBmp(const BmpLayout& l, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes b = {'B', 'M'};
  Put32(b, 0);  // file size, set below
  Put32(b, 0);
  Put32(b, 0);  // pixel offset, set below
  Put32(b, static_cast<std::uint32_t>(l.headerSize));
  // A negative height marks top-down rows; in the 12-byte header it is cut to 16 bits, so -9
  // becomes 0xFFF7.
  const std::int32_t height = l.topDown ? -l.height : l.height;
  if (l.headerSize == 12) {
    Put16(b, static_cast<unsigned>(l.width));
    Put16(b, static_cast<unsigned>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(l.bits));
  } else {
    Put32(b, static_cast<std::uint32_t>(l.width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(l.bits));
    Put32(b, static_cast<std::uint32_t>(l.compression));
    // Image size, two resolutions and two colour counts. The count of colours stays 0 whatever
    // paletteEntries says, so a short palette shows only in the pixel offset. These fields end the
    // first 40 bytes, which are written even for a smaller header size other than 12.
    for (int i = 0; i < 5; ++i) Put32(b, 0);
    // Masks go in as far as the header has room: none at 40 bytes, all four from 56 up. Zeros fill
    // the rest of a longer header.
    for (int i = 0; i < 4 && b.size() < 14u + l.headerSize; ++i) Put32(b, l.masks[i]);
    while (b.size() < 14u + l.headerSize) b.push_back(0);
    // Version 3 headers (40, and 56 as stb_image reads it) carry the bit fields after them.
    if ((l.headerSize == 40 || l.headerSize == 56) && l.compression == 3)
      for (int i = 0; i < 3; ++i) Put32(b, l.masks[i]);
  }
  if (l.bits <= 8) {
    // At 4 bits the default is 16 entries. Each takes 3 bytes after a 12-byte header and 4 after
    // the others.
    const int entries = l.paletteEntries < 0 ? 1 << l.bits : l.paletteEntries;
    for (int e = 0; e < entries; ++e)
      for (int k = 0; k < (l.headerSize == 12 ? 3 : 4); ++k)
        b.push_back(static_cast<unsigned char>(random()));
  }
  b.insert(b.end(), static_cast<std::size_t>(l.gap), 0x5A);
  Set32(b, 10, static_cast<std::uint32_t>(b.size()));
  // Bits are rounded up to bytes and then to a multiple of 4: 13 pixels of 24 bits take 39 bytes,
  // stored as 40. Rows of 32-bit pixels are a multiple of 4 already.
  const std::int64_t rowBytes = (static_cast<std::int64_t>(l.width) * l.bits + 7) / 8;
  const std::int64_t stride = l.bits == 32 ? rowBytes : (rowBytes + 3) / 4 * 4;
  for (int y = 0; y < l.height; ++y)
    for (std::int64_t i = 0; i < stride; ++i) {
      // With zeroAlpha no random value is drawn for the fourth byte, so the colour bytes differ
      // from those of the same seed without it.
      const bool alphaByte = l.bits == 32 && i % 4 == 3;
      b.push_back(alphaByte && l.zeroAlpha ? 0 : static_cast<unsigned char>(random()));
    }
  Set32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

Bytes MakePnm(const PnmLayout& l, std::uint32_t seed) {
  std::mt19937 random(seed);
  // The defaults give "P6 13 9 255" and a newline. The separator does not replace that newline, as
  // a single whitespace byte must stand between maxValue and the pixels.
  const std::string header = std::string("P") + l.kind + l.separator + std::to_string(l.width) +
                             l.separator + std::to_string(l.height) + l.separator +
                             std::to_string(l.maxValue) + "\n";
  Bytes b(header.begin(), header.end());
  // This counts bytes, not samples: 13 x 9 in colour is 351, or 702 when maxValue is above 255 and
  // a sample takes two bytes. The bytes are not limited to maxValue.
  const std::int64_t samples = static_cast<std::int64_t>(l.width) * l.height *
                               (l.kind == '6' ? 3 : 1) * (l.maxValue > 255 ? 2 : 1);
  for (std::int64_t i = 0; i < samples; ++i) b.push_back(static_cast<unsigned char>(random()));
  return b;
}

Bytes MakeTga(const TgaLayout& l, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes b;
  b.push_back(static_cast<unsigned char>(l.idLength));
  b.push_back(l.paletteBits != 0 ? 1 : 0);
  b.push_back(static_cast<unsigned char>(l.imageType));
  Put16(b, static_cast<unsigned>(l.paletteStart));
  Put16(b, static_cast<unsigned>(l.paletteLength));
  b.push_back(static_cast<unsigned char>(l.paletteBits));
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, static_cast<unsigned>(l.width));
  Put16(b, static_cast<unsigned>(l.height));
  b.push_back(static_cast<unsigned char>(l.bits));
  b.push_back(l.topDown ? 0x20 : 0);
  for (int i = 0; i < l.idLength; ++i) b.push_back(static_cast<unsigned char>(random()));
  if (l.paletteBits != 0) {
    // stb_image skips as many bytes as the first entry's index before the entries.
    for (int i = 0; i < l.paletteStart; ++i) b.push_back(static_cast<unsigned char>(random()));
    // 15 bits need their own case because 15 / 8 would give one byte instead of two.
    const int entryBytes = l.paletteBits == 15 || l.paletteBits == 16 ? 2 : l.paletteBits / 8;
    for (int i = 0; i < l.paletteLength * entryBytes; ++i)
      b.push_back(static_cast<unsigned char>(random()));
  }
  const int pixelBytes = (l.bits + 7) / 8;
  auto pixel = [&] {
    if (l.paletteBits != 0) {
      // The range includes maxIndex itself, so 255 gives 0 to 255.
      const unsigned index =
          static_cast<unsigned>(random()) % static_cast<unsigned>(l.maxIndex + 1);
      b.push_back(static_cast<unsigned char>(index));
      if (pixelBytes == 2) b.push_back(static_cast<unsigned char>(index >> 8));
    } else {
      for (int k = 0; k < pixelBytes; ++k) b.push_back(static_cast<unsigned char>(random()));
    }
  };
  const std::int64_t pixels = static_cast<std::int64_t>(l.width) * l.height;
  if (l.imageType < 8) {
    for (std::int64_t i = 0; i < pixels; ++i) pixel();
  } else {
    // A packet's first byte holds the run less one, with the top bit set for a repeat: a repeat of
    // 5 is 0x84 and one pixel, a literal of 5 is 0x04 and five pixels. The last packet is not cut
    // to the pixels that remain.
    for (std::int64_t i = 0; i < pixels;) {
      const int run = 1 + static_cast<int>(random() % 128);
      const bool repeat = random() % 2 == 0;
      b.push_back(static_cast<unsigned char>((repeat ? 0x80 : 0) | (run - 1)));
      for (int k = 0; k < (repeat ? 1 : run); ++k) pixel();
      i += run;
    }
  }
  return b;
}

Bytes MakeHdr(const HdrLayout& l, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(l.height) +
                           " +X " + std::to_string(l.width) + "\n";
  Bytes b(head.begin(), head.end());
  const auto pixel = [&](std::uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(random());
    // exponents must not be 0, as it is the divisor here.
    p[3] = random() % 16 == 0 ? 0 : static_cast<std::uint8_t>(random() % l.exponents);
  };
  const bool flat = l.width < 8 || l.width >= 32768;
  // Rows before flatFrom are run-length coded and the rest flat. A width that the run-length form
  // does not cover makes the whole file flat, whatever the layout asks for.
  const int flatFrom = flat ? 0 : l.flatFrom < 0 ? l.height : l.flatFrom;
  for (int y = 0; y < flatFrom; ++y) {
    Bytes row(static_cast<std::size_t>(l.width) * 4);
    for (int x = 0; x < l.width; ++x) pixel(&row[static_cast<std::size_t>(x) * 4]);
    // Runs: stretches of one value in each channel.
    for (int x = 0; x + 1 < l.width; ++x)
      if (random() % 3 == 0)
        for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(x + 1) * 4 + c] = row[x * 4u + c];
    // The marker of a run-length row: 2, 2 and the width, high byte first.
    b.insert(b.end(),
             {2, 2, static_cast<unsigned char>(l.width >> 8), static_cast<unsigned char>(l.width)});
    for (int c = 0; c < 4; ++c)
      for (int x = 0; x < l.width;) {
        // Each channel is coded on its own across the row. A run needs at least 3 equal bytes and
        // holds at most 127, so its count byte lies between 131 and 255.
        int same = 1;
        while (x + same < l.width && same < 127 &&
               row[static_cast<std::size_t>(x + same) * 4 + c] == row[x * 4u + c])
          ++same;
        if (same >= 3) {
          b.insert(b.end(), {static_cast<unsigned char>(128 + same), row[x * 4u + c]});
          x += same;
          continue;
        }
        // A literal count goes up to 128, which is still below the run codes. The packet may take
        // in equal bytes further on, since it does not look ahead for runs.
        const int n = std::min<int>(1 + static_cast<int>(random() % 128), l.width - x);
        b.push_back(static_cast<unsigned char>(n));
        for (int i = 0; i < n; ++i) b.push_back(row[static_cast<std::size_t>(x + i) * 4 + c]);
        x += n;
      }
  }
  // flatRows replaces the number of rows left, so the file can hold fewer rows than its header
  // declares.
  const int rows = l.flatRows < 0 ? l.height - flatFrom : l.flatRows;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(rows) * l.width; ++i) {
    std::uint8_t p[4];
    pixel(p);
    // A flat row's first pixel must not read as a run-length row's marker.
    if (i % l.width == 0 && !flat) p[0] = static_cast<std::uint8_t>(3 + p[0] % 250);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}

}  // namespace imgseek::test
