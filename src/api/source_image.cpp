#include "api/source_image.h"

#include <cstring>
#include <utility>

#include "decode/decode_limits.h"
#include "decode/formats/row_blocks.h"

namespace imgseek {
std::int32_t PreparedSource::Open(const imgseek_image& image, std::int64_t maxPixels,
                                  std::int32_t threads, std::unique_ptr<PreparedSource>& out) {
  // ReadGray checks the description (and the budget) before it reads a byte, so the copy below
  // is made only of an image that is known to be whole. A colour buffer's grey rows are left to
  // the pass that copies the rows.
  const bool pixels = image.format != IMGSEEK_ENCODED;
  GrayInput gray = ReadGray(image, ImageRole::Source, maxPixels, false, threads, pixels);
  if (gray.status != IMGSEEK_OK) {
    out.reset();
    return gray.status;
  }
  std::unique_ptr<PreparedSource> s(new PreparedSource);
  s->maxPixels_ = maxPixels;
  s->threads_ = threads;
  s->copy_ = image;
  if (!pixels) {
    const auto* data = static_cast<const std::uint8_t*>(image.data);
    s->bytes_.reset(new std::uint8_t[static_cast<std::size_t>(image.length)]);
    std::memcpy(s->bytes_.get(), data, static_cast<std::size_t>(image.length));
  } else {
    const std::int32_t bpp = BytesPerPixel(image.format);
    const std::size_t rowBytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(bpp);
    const std::ptrdiff_t stride =
        image.stride == 0 ? static_cast<std::ptrdiff_t>(rowBytes) : image.stride;
    // Not zeroed: every byte is copied below.
    s->bytes_.reset(new std::uint8_t[rowBytes * static_cast<std::size_t>(image.height)]);
    const auto* top = static_cast<const std::uint8_t*>(image.data);
    std::uint8_t* to = s->bytes_.get();
    RowsOnDemand* reduce = gray.pending.get();
    // One pass on the team: each block of rows copied, then reduced from the caller's rows while
    // they are in the cache (a 4K BGRA buffer: 33 MB read once rather than twice, and no
    // serial copy). Nothing here throws.
    ForRowBlocks(image.width, image.height, threads, [&](std::int32_t first, std::int32_t end) {
      for (std::int32_t y = first; y < end; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * rowBytes, top + y * stride, rowBytes);
      if (reduce != nullptr) reduce->Ready(first, end);
    });
  }
  s->copy_.data = s->bytes_.get();
  if (pixels) s->copy_.stride = 0;
  if (image.format == IMGSEEK_GRAY8) {
    // The copy is the grey plane itself.
    gray.owned.reset();
    gray.view = {s->bytes_.get(), image.width, image.height,
                 static_cast<std::ptrdiff_t>(image.width)};
  }
  // Every grey row is made: the pending rows (which read the caller's buffer) are never asked
  // again, and hold the grey pixels.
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
