#include "api/source_image.h"

#include <cstring>
#include <utility>

#include "decode/decode_limits.h"

namespace imgseek {
std::int32_t PreparedSource::Open(const imgseek_image& image, std::int64_t maxPixels,
                                  std::int32_t threads, std::unique_ptr<PreparedSource>& out) {
  // ReadGray checks the description (and the budget) before it reads a byte, so the copy below
  // is made only of an image that is known to be whole.
  GrayInput gray = ReadGray(image, ImageRole::Source, maxPixels, false, threads);
  if (gray.status != IMGSEEK_OK) {
    out.reset();
    return gray.status;
  }
  std::unique_ptr<PreparedSource> s(new PreparedSource);
  s->maxPixels_ = maxPixels;
  s->threads_ = threads;
  s->copy_ = image;
  if (image.format == IMGSEEK_ENCODED) {
    const auto* data = static_cast<const std::uint8_t*>(image.data);
    s->bytes_.assign(data, data + image.length);
    s->copy_.data = s->bytes_.data();
  } else {
    const std::int32_t bpp = BytesPerPixel(image.format);
    const std::size_t rowBytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(bpp);
    const std::ptrdiff_t stride =
        image.stride == 0 ? static_cast<std::ptrdiff_t>(rowBytes) : image.stride;
    s->bytes_.resize(rowBytes * static_cast<std::size_t>(image.height));
    const auto* top = static_cast<const std::uint8_t*>(image.data);
    for (std::int32_t y = 0; y < image.height; ++y)
      std::memcpy(s->bytes_.data() + static_cast<std::size_t>(y) * rowBytes, top + y * stride,
                  rowBytes);
    s->copy_.data = s->bytes_.data();
    s->copy_.stride = 0;
  }
  if (image.format == IMGSEEK_GRAY8) {
    // The copy is the grey plane itself.
    gray.owned.reset();
    gray.view = {s->bytes_.data(), image.width, image.height,
                 static_cast<std::ptrdiff_t>(image.width)};
  }
  s->gray_ = std::move(gray);
  out = std::move(s);
  return IMGSEEK_OK;
}

SourcePlanes PreparedSource::Planes(bool colour) {
  SourcePlanes p;
  if (!colour) {
    p.planes = &gray_.view;
    return p;
  }
  if (!colourRead_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(colourMutex_);
    if (!colourRead_.load(std::memory_order_relaxed)) {
      PlaneInput read = ReadPlanes(copy_, ImageRole::Source, maxPixels_, true, false, threads_);
      if (read.status == IMGSEEK_OUT_OF_MEMORY) {
        p.status = read.status;
        return p;
      }
      colour_ = std::move(read);
      colourRead_.store(true, std::memory_order_release);
    }
  }
  p.status = colour_.status;
  p.reason = colour_.reason;
  p.channels = colour_.channels;
  p.planes = colour_.planes;
  return p;
}

std::int32_t PreparedSource::CheckBudget(std::int64_t maxPixels) const {
  const std::int64_t budget =
      maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
  const ImageView& gray = gray_.view;
  if (static_cast<std::int64_t>(gray.width) * gray.height <= budget) return IMGSEEK_OK;
  if (copy_.format == IMGSEEK_ENCODED) return RefuseTooLargeFile(ImageRole::Source, maxPixels);
  return RefusePixelCount(copy_, ImageRole::Source, maxPixels);
}

}  // namespace imgseek
