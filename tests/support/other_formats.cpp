/*
 * Writes small image files by hand in formats with little or no compression, from pixels the
 * caller gives row by row from the top. Each encoder puts a fixed header together with the little-
 * or big-endian helpers its format needs, then appends the pixels in that format's channel and row
 * order. Compressed forms are kept simple: literal packets, short runs or fixed-width codes. Sizes
 * are not checked, so the pixel vector must match width, height and channels.
 */
#include "support/other_formats.h"

#include <algorithm>
#include <string>

namespace imgseek::test {
namespace {

void Put16Le(Bytes& out, unsigned v) {
  out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
}
void Put32Le(Bytes& out, std::uint32_t v) {
  Put16Le(out, v & 0xFFFF);
  Put16Le(out, v >> 16);
}
void Put16Be(Bytes& out, unsigned v) {
  out.insert(out.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
}
void Put32Be(Bytes& out, std::uint32_t v) {
  Put16Be(out, v >> 16);
  Put16Be(out, v & 0xFFFF);
}
void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// LSB-first bit packing of 9-bit LZW codes into 255-byte sub-blocks.
struct GifCodeWriter {
  // The packed codes as one stream; EncodeGifGray cuts it into sub-blocks.
  Bytes bytes;
  std::uint32_t buffer = 0;
  int bits = 0;
  // At most 7 bits wait in the buffer between calls. From empty, code 256 emits 0x00 and leaves
  // one bit set; code 5 then makes 1 | 5 << 1 = 11, emits 0x0B and leaves 2 bits.
  void Put(unsigned code) {
    buffer |= code << bits;
    bits += 9;
    while (bits >= 8) {
      bytes.push_back(static_cast<unsigned char>(buffer));
      buffer >>= 8;
      bits -= 8;
    }
  }
  // Writes the last partial byte with zeros above its bits. It belongs after the final code, as
  // the buffer itself is not cleared.
  void Flush() {
    if (bits > 0) bytes.push_back(static_cast<unsigned char>(buffer));
    bits = 0;
  }
};

}  // namespace

Bytes EncodeGifGray(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height) {
  Bytes out;
  PutText(out, "GIF89a");
  Put16Le(out, width);
  Put16Le(out, height);
  out.insert(out.end(), {0xF7, 0, 0});  // global table of 256 entries
  for (int i = 0; i < 256; ++i)
    out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                           static_cast<unsigned char>(i)});
  for (const auto& frame : frames) {
    // A graphic control extension: 4 bytes of data (flags, a delay of 10 hundredths in two bytes,
    // a transparent index the flags leave unused) and a closing 0.
    out.insert(out.end(), {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0});  // keep the frame, 0.1 s
    out.push_back(0x2C);
    Put16Le(out, 0);
    Put16Le(out, 0);
    Put16Le(out, width);
    Put16Le(out, height);
    out.push_back(0);
    out.push_back(8);  // minimum code size
    GifCodeWriter codes;
    int sinceClear = 0;
    // With 8-bit pixels, 256 is the clear code and 257 the end code, so new table entries start at
    // 258.
    codes.Put(256);
    for (std::uint8_t p : frame) {
      // The decoder adds an entry for each code after the first since a clear. After 254 codes the
      // next free entry is 258 + 253 = 511, still within 9 bits; going on would soon make the
      // decoder read 10-bit codes.
      if (sinceClear == 254) {
        codes.Put(256);
        sinceClear = 0;
      }
      codes.Put(p);
      ++sinceClear;
    }
    codes.Put(257);
    codes.Flush();
    // Each sub-block starts with its length, at most 255, and a block of length 0 ends the image
    // data.
    for (std::size_t i = 0; i < codes.bytes.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, codes.bytes.size() - i);
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), codes.bytes.begin() + i, codes.bytes.begin() + i + n);
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

// The samples are stored plane by plane, so one channel is complete before the next begins, and
// the header gives height before width.
Bytes EncodePsd(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                bool rle) {
  Bytes out;
  PutText(out, "8BPS");
  Put16Be(out, 1);
  out.insert(out.end(), 6, 0);
  Put16Be(out, channels);
  Put32Be(out, height);
  Put32Be(out, width);
  Put16Be(out, 8);
  Put16Be(out, 3);  // RGB
  // Three empty sections, each a zero length: colour mode data, image resources, and layers and
  // masks.
  Put32Be(out, 0);
  Put32Be(out, 0);
  Put32Be(out, 0);
  Put16Be(out, rle ? 1 : 0);
  const auto sample = [&](int c, int x, int y) {
    return pixels[(static_cast<std::size_t>(y) * width + x) * channels + c];
  };
  if (!rle) {
    for (int c = 0; c < channels; ++c)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(sample(c, x, y));
    return out;
  }
  // PackBits rows: literal packets of up to 128 bytes.
  std::vector<Bytes> rows;
  // No repeat packets are made. A row of 130 samples becomes 127, 128 samples, 1 and 2 samples:
  // 132 bytes.
  for (int c = 0; c < channels; ++c)
    for (int y = 0; y < height; ++y) {
      Bytes row;
      for (int x = 0; x < width; x += 128) {
        const int n = std::min(128, width - x);
        row.push_back(static_cast<unsigned char>(n - 1));
        for (int i = 0; i < n; ++i) row.push_back(sample(c, x + i, y));
      }
      rows.push_back(row);
    }
  // The byte counts of all rows, channel after channel, come before any row data, which is why the
  // rows are collected first. A packed row must fit the 16-bit count.
  for (const Bytes& row : rows) Put16Be(out, static_cast<unsigned>(row.size()));
  for (const Bytes& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// Pixels stay interleaved, since a single packet describes all the channels. Any channel count but
// 4 gets the RGB mask, so the other valid count is 3.
Bytes EncodePic(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                bool rle) {
  Bytes out = {0x53, 0x80, 0xF6, 0x34};
  out.resize(88, 0);
  PutText(out, "PICT");
  Put16Be(out, width);
  Put16Be(out, height);
  Put32Be(out, 0x3F800000);  // aspect ratio 1.0
  Put16Be(out, 3);           // full frame
  Put16Be(out, 0);
  const unsigned mask = channels == 4 ? 0xF0 : 0xE0;
  // The leading 0 says that no further packet follows; then come the bits per channel, the coding
  // type and the channel mask.
  out.insert(out.end(),
             {0, 8, static_cast<unsigned char>(rle ? 2 : 0), static_cast<unsigned char>(mask)});
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * width * channels];
    if (!rle) {
      out.insert(out.end(), row, row + static_cast<std::size_t>(width) * channels);
      continue;
    }
    // Mixed run-length: equal neighbours become runs, the rest literal packets.
    for (int x = 0; x < width;) {
      // A run counts whole equal pixels, stays within its row and stops at 127.
      int run = 1;
      while (x + run < width && run < 127 &&
             std::equal(row + (x + run) * channels, row + (x + run + 1) * channels,
                        row + x * channels))
        ++run;
      if (run > 1) {
        // Runs of 2 to 127 give 129 to 254, so 128, which the format keeps for a 16-bit count,
        // does not appear.
        out.push_back(static_cast<unsigned char>(run + 127));
        out.insert(out.end(), row + x * channels, row + (x + 1) * channels);
        x += run;
      } else {
        // The literal takes up to 128 pixels without looking for runs among them. Its count byte
        // is at most 127, below the run codes.
        const int n = std::min(128, width - x);
        out.push_back(static_cast<unsigned char>(n - 1));
        out.insert(out.end(), row + x * channels, row + (x + n) * channels);
        x += n;
      }
    }
  }
  return out;
}

Bytes EncodePpm(const std::vector<std::uint8_t>& rgb, int width, int height) {
  Bytes out;
  PutText(out, "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n");
  out.insert(out.end(), rgb.begin(), rgb.end());
  return out;
}

// One channel gives P5 and any other count P6.
Bytes EncodePnm16(const std::vector<std::uint16_t>& samples, int width, int height, int channels) {
  Bytes out;
  PutText(out, std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                   std::to_string(height) + "\n65535\n");
  for (std::uint16_t v : samples) Put16Be(out, v);
  return out;
}

Bytes EncodePng16Rgb(const std::vector<std::uint16_t>& rgb, int width, int height) {
  // The grey encoder's layout, three samples a pixel: reuse it through a wider grey image,
  // then patch the colour type.
  Bytes out = EncodePng16Gray(rgb, width * 3, height);
  const Bytes widthBytes = {
      static_cast<unsigned char>(width >> 24), static_cast<unsigned char>(width >> 16),
      static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width)};
  // The width sits at byte 16, after the 8-byte signature and the length and name of the IHDR
  // chunk. Height, depth and colour type follow, which puts the colour type at 25.
  std::copy(widthBytes.begin(), widthBytes.end(), out.begin() + 16);
  out[25] = 2;  // colour type RGB (the decoder does not check chunk CRCs)
  return out;
}

Bytes EncodeHdr(const std::vector<std::uint8_t>& rgbe, int width, int height) {
  Bytes out;
  PutText(out, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                   std::to_string(width) + "\n");
  if (width < 8 || width >= 32768) {
    out.insert(out.end(), rgbe.begin(), rgbe.end());
    return out;
  }
  // Each row has its marker and then four separate channels, in literal packets of at most 128
  // bytes; a count above 128 would mean a run. At width 130 a channel is 128, 128 bytes, 2 and 2
  // bytes.
  for (int y = 0; y < height; ++y) {
    out.insert(out.end(),
               {2, 2, static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width)});
    for (int c = 0; c < 4; ++c)
      for (int x = 0; x < width; x += 128) {
        const int n = std::min(128, width - x);
        out.push_back(static_cast<unsigned char>(n));
        for (int i = 0; i < n; ++i)
          out.push_back(rgbe[(static_cast<std::size_t>(y) * width + x + i) * 4 + c]);
      }
  }
  return out;
}

Bytes EncodeTgaRaw(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
  Bytes out = {0, 0, static_cast<unsigned char>(channels == 1 ? 3 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16Le(out, width);
  Put16Le(out, height);
  out.push_back(static_cast<unsigned char>(channels * 8));
  // The low bits give the number of alpha bits. The top-down bit stays clear, so the rows below
  // are written from the last to the first.
  out.push_back(channels == 4 ? 8 : 0);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      if (channels == 1) {
        out.push_back(p[0]);
      } else {
        // TGA stores blue first.
        out.insert(out.end(), {p[2], p[1], p[0]});
        if (channels == 4) out.push_back(p[3]);
      }
    }
  return out;
}

Bytes EncodeBmp8Gray(const std::vector<std::uint8_t>& gray, int width, int height) {
  // Rows are padded to a multiple of 4, so a width of 13 takes 16 bytes.
  const int stride = (width + 3) & ~3;
  // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes: 1078.
  const std::uint32_t offset = 54 + 1024;
  Bytes out = {'B', 'M'};
  Put32Le(out, offset + static_cast<std::uint32_t>(stride) * height);
  Put32Le(out, 0);
  Put32Le(out, offset);
  Put32Le(out, 40);
  Put32Le(out, width);
  Put32Le(out, height);
  Put16Le(out, 1);
  Put16Le(out, 8);
  Put32Le(out, 0);
  Put32Le(out, static_cast<std::uint32_t>(stride) * height);
  Put32Le(out, 0);
  Put32Le(out, 0);
  Put32Le(out, 256);
  Put32Le(out, 0);
  for (int i = 0; i < 256; ++i)
    out.insert(out.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                           static_cast<unsigned char>(i), 0});
  // A positive height in the header means that the bottom row comes first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) out.push_back(gray[static_cast<std::size_t>(y) * width + x]);
    for (int pad = width; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace imgseek::test
