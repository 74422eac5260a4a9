/*
 * Builds encoded files in memory and makes the grey pixels to put in them. The PNG, BMP, TGA and
 * JPEG encoders pass packed pixels to stb_image_write, which hands its output to Append; the PGM,
 * 16-bit PNG and 24-bit BMP are assembled here, the last two from the Put helpers. The generated
 * pixels depend only on the arguments, so a seed reproduces its fixture.
 */
#include "support/image_files.h"

#include <stb/stb_image_write.h>

#include <random>
#include <string>

namespace imgseek::test {
namespace {

// stb_image_write may deliver one file in several calls, so each piece goes on the end of the
// Bytes passed as context.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

void PutBigEndian32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutLittleEndian(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so those two are joined first.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian32(out, Crc32(typed.data(), typed.size()));
}

// zlib stream of stored (uncompressed) deflate blocks.
Bytes ZlibStored(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  std::size_t pos = 0;
  // The body runs at least once, so empty input still gets the final block that a deflate stream
  // needs. A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    PutLittleEndian(z, static_cast<std::uint32_t>(n), 2);
    // A stored block repeats its length with the bits inverted, as a check for the reader.
    PutLittleEndian(z, static_cast<std::uint32_t>(~n & 0xFFFF), 2);
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // The Adler-32 checksum is taken over the raw bytes, not the blocks. Reducing at each step keeps
  // both sums within 16 bits.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian32(z, (b << 16) | a);
  return z;
}

}  // namespace

Bytes EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
  Bytes out;
  stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels);
  return out;
}

Bytes EncodeBmp(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
  Bytes out;
  stbi_write_bmp_to_func(Append, &out, width, height, channels, pixels.data());
  return out;
}

Bytes EncodeTga(const std::vector<std::uint8_t>& pixels, int width, int height, int channels) {
  Bytes out;
  stbi_write_tga_to_func(Append, &out, width, height, channels, pixels.data());
  return out;
}

Bytes EncodeJpeg(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                 int quality) {
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, width, height, channels, pixels.data(), quality);
  return out;
}

Bytes EncodePgm(const std::vector<std::uint8_t>& gray, int width, int height) {
  const std::string header =
      "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), gray.begin(), gray.end());
  return out;
}

Bytes EncodePng16Gray(const std::vector<std::uint16_t>& gray, int width, int height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {16, 0, 0, 0, 0});  // 16 bits, grey, deflate, filter 0, no interlace
  PutPngChunk(out, "IHDR", header);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    // Every row starts with its filter byte, so a row takes 1 + 2 * width bytes.
    raw.push_back(0);  // filter type None
    for (int x = 0; x < width; ++x) {
      const std::uint16_t v = gray[static_cast<std::size_t>(y) * width + x];
      raw.push_back(static_cast<unsigned char>(v >> 8));
      raw.push_back(static_cast<unsigned char>(v & 0xFF));
    }
  }
  PutPngChunk(out, "IDAT", ZlibStored(raw));
  PutPngChunk(out, "IEND", {});
  return out;
}

Bytes EncodeBmp24(const std::vector<std::uint8_t>& rgb, int width, int height, bool topDown) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 + 3) & ~3
  // = 16.
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * height;
  Bytes out = {'B', 'M'};
  // The two headers take 14 + 40 = 54 bytes, which is also where the pixels start.
  PutLittleEndian(out, 54 + imageSize, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, imageSize, 4);
  for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0, 4);
  for (int stored = 0; stored < height; ++stored) {
    // Bottom-up files begin with the last row: with a height of 3, stored row 0 is y = 2.
    const int y = topDown ? stored : height - 1 - stored;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      out.insert(out.end(), {p[2], p[1], p[0]});  // stored as blue, green, red
    }
    for (int pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> TexturedGray(int width, int height, std::uint32_t seed) {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
  // An xorshift generator cannot leave zero; the added constant makes seed 0 start at 12345.
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (auto& v : gray) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    v = static_cast<std::uint8_t>(state >> 24);
  }
  return gray;
}

std::vector<std::uint8_t> FilledGray(GrayFill fill, int width, int height, std::uint32_t seed) {
  // Textured keeps these pixels as they are; each other fill overwrites them all.
  std::vector<std::uint8_t> pixels = TexturedGray(width, height, seed);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t& p = pixels[static_cast<std::size_t>(y) * width + x];
      if (fill == GrayFill::Random) p = static_cast<std::uint8_t>(random() & 255);
      if (fill == GrayFill::White) p = 255;
      if (fill == GrayFill::Checkerboard) p = (x + y) % 2 ? 255 : 0;
      if (fill == GrayFill::Stripes) p = (x / 3) % 2 ? 255 : 0;
    }
  }
  return pixels;
}

std::vector<std::uint8_t> CropGray(const std::vector<std::uint8_t>& gray, int width, int x, int y,
                                   int w, int h) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(w) * h);
  for (int r = 0; r < h; ++r) {
    // The block must lie inside the image, since rows are copied without clipping.
    const auto begin = gray.begin() + static_cast<std::ptrdiff_t>(y + r) * width + x;
    out.insert(out.end(), begin, begin + w);
  }
  return out;
}

std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The weights add up to 256, so white stays 255: 255 * 256 >> 8.
  return static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
}

}  // namespace imgseek::test
