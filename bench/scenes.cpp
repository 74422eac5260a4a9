/*
 * Builds repeatable grey test pictures from a seed and hands them to the C encoders to become
 * files in memory. MakeScene picks one of two painters, and each draws from a single Random
 * stream, so the order of the draws is part of the picture: one more or one fewer shifts the draws
 * after it. TemplateSpot ties painter and caller together, because the screen painter puts its
 * thumbnail where a later Crop looks for detail. Encoded bytes come back through
 * bench_append_bytes, with the vector as its context.
 */
#include "scenes.h"

#include <algorithm>
#include <cmath>

#include "scenes_encode.h"

// The context must be a live Bytes; chunks go at its end, so a file written in several calls stays
// in order.
extern "C" void bench_append_bytes(void* context, const void* data, int size) {
  auto* bytes = static_cast<bench::Bytes*>(context);
  const auto* p = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), p, p + size);
}

namespace bench {
namespace {

constexpr int kLogo = 160;

// A linear congruential generator that wraps at 32 bits. Next drops the low 8 bits, which repeat
// with short periods, and so yields 24 bits; Below needs n above zero and gives 0 to n - 1.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

void FillRect(Gray& g, int x0, int y0, int w, int h, std::uint8_t value) {
  for (int y = std::max(0, y0); y < std::min(g.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(g.width, x0 + w); ++x)
      g.pixels[static_cast<std::size_t>(y) * g.width + x] = value;
}

// Panels in flat colours with borders, lines of "text" (short dark strokes), and icons with
// texture: most windows are flat, a few carry sharp detail, as on a desktop.
Gray Screenshot(int width, int height, std::uint32_t seed) {
  Random random{seed};
  Gray g{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 235)};
  FillRect(g, 0, 0, width, height / 30, 60);  // title bar
  for (int panel = 0; panel < 12; ++panel) {
    // At 1920 wide a panel measures 240 to 879 pixels, and its left edge stays at least half its
    // width from the right border; FillRect cuts off what hangs over.
    const int pw = width / 8 + random.Below(width / 3), ph = height / 8 + random.Below(height / 3);
    const int px = random.Below(width - pw / 2), py = random.Below(height - ph / 2);
    FillRect(g, px - 1, py - 1, pw + 2, ph + 2, 90);
    FillRect(g, px, py, pw, ph, static_cast<std::uint8_t>(200 + random.Below(50)));
    for (int line = py + 12; line + 10 < py + ph; line += 18) {
      for (int x = px + 8; x + 8 < px + pw - 8;) {
        const int word = 3 + random.Below(9);
        for (int k = 0; k < word && x + 6 < px + pw - 8; ++k, x += 7) {
          // The 24 random bits cover 50 cells by starting over: cell 24 (row 4, column 4) shows
          // bit 0 again.
          const std::uint32_t glyph = random.Next();
          for (int gy = 0; gy < 10; ++gy)
            for (int gx = 0; gx < 5; ++gx)
              if ((glyph >> ((gy * 5 + gx) % 24)) & 1u) FillRect(g, x + gx, line + gy, 1, 1, 30);
        }
        x += 7;
      }
    }
    const int icon = 16 + random.Below(48);
    // These pixels are written without FillRect's clipping, so an icon that would cross the edge
    // is skipped whole.
    if (px + icon < width && py + icon < height && px >= 0 && py >= 0)
      for (int y = 0; y < icon; ++y)
        for (int x = 0; x < icon; ++x)
          g.pixels[static_cast<std::size_t>(py + y) * width + px + x] =
              static_cast<std::uint8_t>((x * 37 + y * 11 + (x * y) % 23) * 3);
  }
  // A picture thumbnail at a fixed spot, blocks of random grey: where templates are cut.
  int lx, ly;
  // This block and a smaller template are centred on the same point: at 1920 x 1080 the thumbnail
  // starts at (560, 460) and a 24-pixel template at (628, 528), well inside it.
  TemplateSpot(SceneKind::Screenshot, width, height, kLogo, lx, ly);
  for (int y = 0; y < kLogo; y += 4)
    for (int x = 0; x < kLogo; x += 4)
      FillRect(g, lx + x, ly + y, 4, 4, static_cast<std::uint8_t>(random.Below(256)));
  return g;
}

// Random values on a grid of `cell` pixels, interpolated bilinearly.
std::vector<float> ValueNoise(int width, int height, int cell, Random& random) {
  // Two extra grid points keep the right and lower neighbours in range: width 1920 and cell 97
  // give 21 columns, and the last pixel reads columns 19 and 20.
  const int gw = width / cell + 2, gh = height / cell + 2;
  std::vector<float> grid(static_cast<std::size_t>(gw) * gh);
  for (float& v : grid) v = static_cast<float>(random.Below(2001) - 1000) / 1000.0f;
  std::vector<float> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int gy = y / cell;
    const float fy = static_cast<float>(y % cell) / cell;
    for (int x = 0; x < width; ++x) {
      const int gx = x / cell;
      const float fx = static_cast<float>(x % cell) / cell;
      const float* a = &grid[static_cast<std::size_t>(gy) * gw + gx];
      const float top = a[0] + (a[1] - a[0]) * fx, bottom = a[gw] + (a[gw + 1] - a[gw]) * fx;
      out[static_cast<std::size_t>(y) * width + x] = top + (bottom - top) * fy;
    }
  }
  return out;
}

// Smooth shading from a few waves, texture at several scales and a little noise: every window
// varies, and no stretch repeats another.
Gray Photo(int width, int height, std::uint32_t seed) {
  Random random{seed};
  Gray g{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  const std::vector<float> coarse = ValueNoise(width, height, 97, random);
  const std::vector<float> middle = ValueNoise(width, height, 23, random);
  const std::vector<float> fine = ValueNoise(width, height, 3, random);
  double fx[4], fy[4], phase[4];
  for (int k = 0; k < 4; ++k) {
    fx[k] = (1 + random.Below(40)) / 4000.0 * 6.283;
    fy[k] = (1 + random.Below(40)) / 4000.0 * 6.283;
    phase[k] = random.Below(628) / 100.0;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double v = 125;
      for (int k = 0; k < 4; ++k)
        v += 12 * std::sin(fx[k] * x * (k + 1) + fy[k] * y * (k + 2) + phase[k]);
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      // The sum can run from -25 to 275 (125 plus or minus 48 from the waves, 90 from texture and
      // 12 from noise), hence the Clamp.
      v += 30 * coarse[i] + 25 * middle[i] + 35 * fine[i];
      // The cast comes before the subtraction, since unsigned 0 - 12 would wrap.
      v += static_cast<int>(random.Next() % 25) - 12;
      g.pixels[static_cast<std::size_t>(y) * width + x] = Clamp(v);
    }
  }
  return g;
}

}  // namespace

const char* Name(SceneKind kind) { return kind == SceneKind::Photo ? "photo" : "screen"; }

const char* Name(FileFormat format) {
  switch (format) {
    case FileFormat::Bmp: return "BMP";
    case FileFormat::Png: return "PNG";
    default: return "JPEG";
  }
}

Gray MakeScene(SceneKind kind, int width, int height, std::uint32_t seed) {
  return kind == SceneKind::Photo ? Photo(width, height, seed) : Screenshot(width, height, seed);
}

// Does no clipping: the block must lie wholly inside the image.
Gray Crop(const Gray& image, int x, int y, int size) {
  Gray out{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size)};
  for (int r = 0; r < size; ++r)
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y + r) * image.width + x, size,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(r) * size);
  return out;
}

void TemplateSpot(SceneKind kind, int width, int height, int size, int& x, int& y) {
  // The photo varies everywhere; on the screen the centre of the thumbnail.
  x = (kind == SceneKind::Photo ? width * 3 / 5 : width / 3) - size / 2;
  y = (kind == SceneKind::Photo ? height * 2 / 5 : height / 2) - size / 2;
  // Needs a size no larger than either side, as std::clamp requires ordered bounds.
  x = std::clamp(x, 0, width - size);
  y = std::clamp(y, 0, height - size);
}

Bytes Encode(const Gray& image, FileFormat format) {
  Bytes bytes;
  // The enumerators' order must match the encoder's format numbers 0, 1 and 2.
  bench_encode_gray(static_cast<int>(format), image.pixels.data(), image.width, image.height,
                    &bytes);
  return bytes;
}

Bytes EncodeRgbaPng(const Gray& image) {
  std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = image.pixels[i], rgba[4 * i + 3] = 255;
  Bytes bytes;
  bench_encode_rgba_png(rgba.data(), image.width, image.height, &bytes);
  return bytes;
}

}  // namespace bench
