// 8-bit grey images: one non-owning view that every stage reads, and one owning image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace imgseek {

// width x height bytes; row y starts at pixels + y * stride. The stride is in bytes and may be
// negative (rows stored bottom-up, pixels pointing at the top row). A caller's pixel buffer, a
// decoded image and a region of either are all views of this kind, without a copy.
struct ImageView {
  const std::uint8_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::ptrdiff_t stride = 0;

  const std::uint8_t* Row(std::int32_t y) const {
    return pixels + static_cast<std::ptrdiff_t>(y) * stride;
  }
  // The rectangle of width w and height h whose top-left pixel is (x, y), inside this view.
  ImageView Crop(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    return {Row(y) + x, w, h, stride};
  }
  bool Packed() const { return stride == width; }
};

// Releases blocks from malloc, calloc or the decoder's allocator.
struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// A packed grey image that owns its pixels: top row first, rows without gaps. The block comes
// from the C allocator, so that a decoder's output is adopted as it is, never copied.
class Image {
 public:
  Image() = default;

  // All zero. Throws std::bad_alloc when the block cannot be had. The decoder keeps width x
  // height below 2^31, so the product fits size_t on any build.
  Image(std::int32_t width, std::int32_t height)
      : pixels_(static_cast<std::uint8_t*>(std::calloc(ByteCount(width, height) + 1, 1))),
        width_(width), height_(height) {
    if (!pixels_) throw std::bad_alloc();
  }

  // Not zeroed, for a stage that writes every byte: calloc zeroes a reused block on one thread
  // (8 MB a 4K plane). The byte past the pixels is 0. Throws std::bad_alloc.
  static Image Unfilled(std::int32_t width, std::int32_t height) {
    const std::size_t bytes = ByteCount(width, height);
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes + 1));
    if (block == nullptr) throw std::bad_alloc();
    block[bytes] = 0;
    return Adopt(block, width, height);
  }

  // Takes over `pixels`, a block of width x height bytes from the C allocator.
  static Image Adopt(std::uint8_t* pixels, std::int32_t width, std::int32_t height) {
    Image image;
    image.pixels_.reset(pixels);
    image.width_ = width;
    image.height_ = height;
    return image;
  }

  explicit operator bool() const { return pixels_ != nullptr; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::size_t size() const { return ByteCount(width_, height_); }
  std::uint8_t* data() { return pixels_.get(); }
  const std::uint8_t* data() const { return pixels_.get(); }
  std::uint8_t& at(std::int32_t x, std::int32_t y) {
    return pixels_.get()[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x];
  }
  ImageView View() const { return {pixels_.get(), width_, height_, width_}; }
  void reset() {
    pixels_.reset();
    width_ = height_ = 0;
  }

 private:
  static std::size_t ByteCount(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }

  std::unique_ptr<std::uint8_t, FreeDeleter> pixels_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace imgseek
