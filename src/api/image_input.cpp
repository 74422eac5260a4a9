#include "api/image_input.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "decode/decode_gray.h"
#include "decode/decode_limits.h"
#include "decode/reduce_to_gray.h"

namespace imgseek {
namespace {

std::int32_t TooLarge(ImageRole role) {
  return role == ImageRole::Source ? IMGSEEK_SOURCE_TOO_LARGE : IMGSEEK_TEMPLATE_TOO_LARGE;
}

std::int32_t Undecodable(ImageRole role) {
  return role == ImageRole::Source ? IMGSEEK_SOURCE_UNDECODABLE : IMGSEEK_TEMPLATE_UNDECODABLE;
}

GrayInput Failed(std::int32_t status, const char* reason = "") {
  GrayInput input;
  input.status = status;
  input.reason = reason;
  return input;
}

GrayInput Decoded(const imgseek_image& image, ImageRole role, std::int64_t maxPixels, std::int32_t threads) {
  if (image.length <= 0 || image.length > std::numeric_limits<std::int32_t>::max())
    return Failed(IMGSEEK_INVALID_ARGUMENT);
  DecodeOutcome outcome = DecodeGrayWithin(static_cast<const unsigned char*>(image.data),
                                           static_cast<std::int32_t>(image.length), maxPixels, threads);
  switch (outcome.failure) {
    case DecodeFailure::None: break;
    case DecodeFailure::TooLarge: return Failed(TooLarge(role));
    case DecodeFailure::OutOfMemory: return Failed(IMGSEEK_OUT_OF_MEMORY);
    case DecodeFailure::Undecodable: return Failed(Undecodable(role), outcome.reason);
  }
  GrayInput input;
  input.owned = std::move(outcome.image);
  input.view = input.owned.View();
  return input;
}

}  // namespace

GrayInput ReadGray(const imgseek_image& image, ImageRole role, std::int64_t maxPixels, bool packed,
                   std::int32_t threads) {
  if (image.data == nullptr) return Failed(IMGSEEK_INVALID_ARGUMENT);
  if (image.format == IMGSEEK_ENCODED) return Decoded(image, role, maxPixels, threads);

  int bytesPerPixel = 0;
  ColourLayout layout = ColourLayout::Rgb;
  switch (image.format) {
    case IMGSEEK_GRAY8: bytesPerPixel = 1; break;
    case IMGSEEK_RGB24: bytesPerPixel = 3, layout = ColourLayout::Rgb; break;
    case IMGSEEK_BGR24: bytesPerPixel = 3, layout = ColourLayout::Bgr; break;
    case IMGSEEK_RGBA32: bytesPerPixel = 4, layout = ColourLayout::Rgba; break;
    case IMGSEEK_BGRA32: bytesPerPixel = 4, layout = ColourLayout::Bgra; break;
    default: return Failed(IMGSEEK_INVALID_ARGUMENT);
  }
  // Every size is checked in 64 bits before any pointer arithmetic.
  const std::int64_t width = image.width, height = image.height;
  if (width <= 0 || height <= 0) return Failed(IMGSEEK_INVALID_ARGUMENT);
  const std::int64_t rowBytes = width * bytesPerPixel;
  const std::int64_t stride = image.stride == 0 ? rowBytes : image.stride;
  const std::int64_t span = stride < 0 ? -stride : stride;
  if (span < rowBytes) return Failed(IMGSEEK_INVALID_ARGUMENT);
  const std::int64_t budget = maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
  if (width * height > budget) return Failed(TooLarge(role));
  // The buffer must be addressable as a whole: (height - 1) rows of span and one row.
  if ((height - 1) * span + rowBytes > std::numeric_limits<std::ptrdiff_t>::max())
    return Failed(IMGSEEK_INVALID_ARGUMENT);

  const auto* top = static_cast<const std::uint8_t*>(image.data);
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  GrayInput input;
  if (bytesPerPixel == 1 && (!packed || stride == width)) {
    input.view = {top, w, h, static_cast<std::ptrdiff_t>(stride)};  // the caller's own bytes
  } else if (bytesPerPixel == 1) {
    input.owned = Image(w, h);
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(input.owned.data() + static_cast<std::ptrdiff_t>(y) * w,
                  top + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w));
    input.view = input.owned.View();
  } else {
    input.owned = ReduceToGray(top, w, h, static_cast<std::ptrdiff_t>(stride), layout, threads);
    input.view = input.owned.View();
  }
  return input;
}

}  // namespace imgseek
