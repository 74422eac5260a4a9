/*
 * Makes test pictures and lays them out as raw pixel buffers in the formats and row orders that an
 * imgseek_image can describe. An RgbPicture is the common source; Lay converts it and fills in the
 * image fields, and GuardedBuffer moves the result against a page that cannot be read or written.
 * The images point into memory held elsewhere, so the owner of the bytes must outlive each use of
 * the image.
 */
#include "support/pixel_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "support/image_files.h"

namespace imgseek::test {

std::vector<std::uint8_t> RgbPicture::Gray() const {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < gray.size(); ++i)
    gray[i] = Luma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return gray;
}

// The rectangle must lie within the picture and have a width and height above 0; neither is
// checked. Each row is copied in one piece.
RgbPicture RgbPicture::Crop(int x, int y, int w, int h) const {
  RgbPicture out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (int r = 0; r < h; ++r)
    std::memcpy(&out.rgb[static_cast<std::size_t>(r) * w * 3],
                &rgb[(static_cast<std::size_t>(y + r) * width + x) * 3],
                static_cast<std::size_t>(w) * 3);
  return out;
}

// Each channel has a seed of its own: seed 3 gives 3, 22 and 44. With three equal channels a swap
// of red and blue would not show.
RgbPicture TexturedRgb(int width, int height, std::uint32_t seed) {
  const auto r = TexturedGray(width, height, seed), g = TexturedGray(width, height, seed * 7 + 1),
             b = TexturedGray(width, height, seed * 13 + 5);
  RgbPicture p{width, height,
               std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (std::size_t i = 0; i < r.size(); ++i)
    p.rgb[3 * i] = r[i], p.rgb[3 * i + 1] = g[i], p.rgb[3 * i + 2] = b[i];
  return p;
}

// The image borrows the file's bytes, so the vector must stay alive and unchanged. Width, height
// and stride remain 0.
imgseek_image Encoded(const std::vector<unsigned char>& file) {
  imgseek_image image{};
  image.data = file.data();
  image.length = static_cast<std::int64_t>(file.size());
  image.format = IMGSEEK_ENCODED;
  return image;
}

// An unknown format counts as 4 bytes here; Lay refuses it when it reaches the first pixel.
int BytesPerPixel(std::int32_t format) {
  switch (format) {
    case IMGSEEK_GRAY8: return 1;
    case IMGSEEK_RGB24:
    case IMGSEEK_BGR24: return 3;
    default: return 4;
  }
}

PixelBuffer Lay(const RgbPicture& picture, std::int32_t format, RowOrder order) {
  const int bpp = BytesPerPixel(format), w = picture.width, h = picture.height;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(w) * bpp;
  // Padded rows are 7 bytes longer than their pixels: 5 pixels of RGB24 take 15 bytes in a span of
  // 22.
  const std::ptrdiff_t span = order == RowOrder::Padded ? rowBytes + 7 : rowBytes;
  PixelBuffer out;
  out.bytes.assign(static_cast<std::size_t>(span) * h, 0xA5);  // padding that would show
  const auto gray = picture.Gray();
  for (int y = 0; y < h; ++y) {
    const int storedRow = order == RowOrder::BottomUp ? h - 1 - y : y;
    std::uint8_t* row = out.bytes.data() + storedRow * span;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      std::uint8_t* q = row + x * bpp;
      switch (format) {
        case IMGSEEK_GRAY8: q[0] = gray[static_cast<std::size_t>(y) * w + x]; break;
        case IMGSEEK_RGB24: q[0] = p[0], q[1] = p[1], q[2] = p[2]; break;
        case IMGSEEK_BGR24: q[0] = p[2], q[1] = p[1], q[2] = p[0]; break;
        case IMGSEEK_RGBA32:
          // Alpha changes with x here and with y for BGRA32, wrapping at 256, so a result that
          // depends on alpha differs from that of the formats without it.
          q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = static_cast<std::uint8_t>(x * 37);
          break;
        case IMGSEEK_BGRA32:
          q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = static_cast<std::uint8_t>(y * 11);
          break;
        default: throw std::invalid_argument("not a pixel format");
      }
    }
  }
  out.image.format = format;
  out.image.width = w;
  out.image.height = h;
  if (order == RowOrder::BottomUp) {
    // The top row is stored last, so data points to it and the negative stride leads back through
    // the buffer. For 3 rows of 12 bytes, data is at byte 24 and the stride is -12.
    out.image.data = out.bytes.data() + (h - 1) * span;
    out.image.stride = static_cast<std::int32_t>(-span);
  } else {
    out.image.data = out.bytes.data();
    // Packed rows are described by stride 0 and not by their length.
    out.image.stride = order == RowOrder::Packed ? 0 : static_cast<std::int32_t>(span);
  }
  return out;
}

// The mapping is one guard page, enough pages for the bytes and another guard page. With 4096-byte
// pages, 5000 bytes need 2 pages and 4 are mapped. The bytes touch just one guard: at the start,
// an access one byte before them faults; at the end, one byte past them. The other side has 3192
// spare bytes in this example, so a small overrun there goes unnoticed.
GuardedBuffer::GuardedBuffer(const PixelBuffer& buffer, bool atStart) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = buffer.bytes.size();
  const std::size_t pages = (size + page - 1) / page;
  mapped_ = (pages + 2) * page;
  mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) throw std::runtime_error("mmap failed");
  auto* base = static_cast<std::uint8_t*>(mapping_);
  mprotect(base, page, PROT_NONE);
  mprotect(base + (pages + 1) * page, page, PROT_NONE);
  std::uint8_t* start = atStart ? base + page : base + (pages + 1) * page - size;
  std::memcpy(start, buffer.bytes.data(), size);
  image_ = buffer.image;
  // Keeps data's distance from the start of the bytes, which is not 0 for bottom-up images, where
  // data points to the last stored row.
  image_.data = start + (static_cast<const std::uint8_t*>(buffer.image.data) - buffer.bytes.data());
}

GuardedBuffer::~GuardedBuffer() {
  // mapped_ counts the guard pages too, so one call releases the whole mapping.
  if (mapping_ != nullptr) munmap(mapping_, mapped_);
}

}  // namespace imgseek::test
