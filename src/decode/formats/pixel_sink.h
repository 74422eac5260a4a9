// Where a fast decoder writes its pixels: one grey image, or the colour planes (R, G, B, and
// alpha when asked for). The decoder learns the size from the header, asks the sink for the
// blocks, then fills rows, each row independently of the others where the format allows.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

// stb_image's luminance, (77 r + 150 g + 29 b) >> 8.
inline std::uint8_t LumaByte(unsigned r, unsigned g, unsigned b) {
  return static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
}

class PixelSink {
 public:
  // Grey (colour false) or planes; `threads` as the team takes it (0: the OpenMP default).
  PixelSink(bool colour, bool withAlpha, std::int32_t threads)
      : colour_(colour), withAlpha_(withAlpha), threads_(threads) {}

  // The blocks for width x height pixels; `channelsInFile` is what stb_image reports for the
  // file (2 and 4 carry alpha). Grey comes from the decoder's allocator, as stb_image's result
  // did, so its limits and a test's allocation failures apply alike. False when memory ran out;
  // the planes throw std::bad_alloc, as the split of stb_image's result did.
  bool Allocate(std::int32_t width, std::int32_t height, int channelsInFile);

  bool colour() const { return colour_; }
  bool alpha() const { return colour_ && withAlpha_; }
  std::int32_t threads() const { return threads_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  int channelsInFile() const { return channelsInFile_; }

  std::uint8_t* GrayRow(std::int32_t y) {
    return gray_.data() + static_cast<std::ptrdiff_t>(y) * width_;
  }
  // Plane k (0 R, 1 G, 2 B, 3 alpha, null without one) of row y.
  std::uint8_t* PlaneRow(int k, std::int32_t y) {
    return planes_[k] ? planes_[k].data() + static_cast<std::ptrdiff_t>(y) * width_ : nullptr;
  }

  Image TakeGray() { return std::move(gray_); }
  Image TakePlane(int k) { return std::move(planes_[k]); }

 private:
  bool colour_;
  bool withAlpha_;
  std::int32_t threads_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int channelsInFile_ = 0;
  Image gray_;
  Image planes_[4];
};

// One output row as the per-pixel writers of the decoders see it.
struct GrayRowOut {
  std::uint8_t* gray;
  void Put(std::int32_t x, unsigned r, unsigned g, unsigned b, unsigned) const {
    gray[x] = LumaByte(r, g, b);
  }
  void PutGray(std::int32_t x, unsigned v, unsigned) const {
    gray[x] = static_cast<std::uint8_t>(v);
  }
};

struct PlaneRowOut {
  std::uint8_t* r;
  std::uint8_t* g;
  std::uint8_t* b;
  std::uint8_t* a;  // null when no alpha plane was asked for
  void Put(std::int32_t x, unsigned vr, unsigned vg, unsigned vb, unsigned va) const {
    r[x] = static_cast<std::uint8_t>(vr);
    g[x] = static_cast<std::uint8_t>(vg);
    b[x] = static_cast<std::uint8_t>(vb);
    if (a != nullptr) a[x] = static_cast<std::uint8_t>(va);
  }
  void PutGray(std::int32_t x, unsigned v, unsigned va) const { Put(x, v, v, v, va); }
};

inline GrayRowOut GrayOut(PixelSink& sink, std::int32_t y) { return {sink.GrayRow(y)}; }
inline PlaneRowOut PlaneOut(PixelSink& sink, std::int32_t y) {
  return {sink.PlaneRow(0, y), sink.PlaneRow(1, y), sink.PlaneRow(2, y), sink.PlaneRow(3, y)};
}

}  // namespace imgseek
