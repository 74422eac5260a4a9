/*
 * Turns a caller's image description, encoded or raw, into a grey view with a status. ReadGray is
 * the way in: encoded bytes go through Decoded, while raw pixels have their sizes checked and are
 * then viewed in place, copied, converted at once or wrapped for conversion on demand. The
 * returned GrayInput carries whatever storage the view needs, except when the view points into the
 * caller's own buffer, which must then outlive it. Failures first record a sentence through
 * Refuse, and Failed then reads it back with LastReason, so that order matters.
 */
#include "api/image_input.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "api/last_reason.h"
#include "decode/decode_gray.h"
#include "decode/decode_limits.h"
#include "decode/reduce_to_gray.h"

namespace imgseek {
namespace {

// SourceStatuses splits the roles in two: those it accepts report the source status, and all
// others share the template one. Undecodable follows the same split.
std::int32_t TooLarge(ImageRole role) {
  return SourceStatuses(role) ? IMGSEEK_SOURCE_TOO_LARGE : IMGSEEK_TEMPLATE_TOO_LARGE;
}

std::int32_t Undecodable(ImageRole role) {
  return SourceStatuses(role) ? IMGSEEK_SOURCE_UNDECODABLE : IMGSEEK_TEMPLATE_UNDECODABLE;
}

// The status with the reason already set by Refuse.
GrayInput Failed(std::int32_t status) {
  // Refuse runs while the argument is evaluated, as in Failed(Refuse(...)), so LastReason here
  // already returns the sentence for this failure.
  GrayInput input;
  input.status = status;
  input.reason = LastReason();
  return input;
}

// The caller can lower the ceiling but not raise it: 1000 gives 1000, while 0, a negative number
// or anything from MaxDecodePixels up gives MaxDecodePixels.
std::int64_t Budget(std::int64_t maxPixels) {
  return maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
}

// The limit a reason names. The ceiling is named with both of its values, not this build's
// alone, so that the reason is the same text on every build.
void LimitText(std::int64_t maxPixels, char (&text)[64]) {
  // Must stay the same condition as in Budget, or the reason would name a limit other than the one
  // applied.
  if (maxPixels > 0 && maxPixels < MaxDecodePixels)
    std::snprintf(text, sizeof text, "the budget of %lld", static_cast<long long>(maxPixels));
  else std::snprintf(text, sizeof text, "the ceiling (2^27; 32-bit: 2^25)");
}

std::int32_t TooLargeFile(ImageRole role, std::int64_t maxPixels) {
  char limit[64];
  LimitText(maxPixels, limit);
  return Refuse(TooLarge(role), "%s has more pixels than %s", RoleName(role), limit);
}

std::int32_t OutOfMemory(ImageRole role) {
  return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out decoding the %s", RoleName(role));
}

GrayInput Decoded(const imgseek_image& image, ImageRole role, std::int64_t maxPixels,
                  std::int32_t threads) {
  // The length is tested at its full width before the cast to int32_t below, which could otherwise
  // turn an oversized length into a small or negative one.
  if (image.length <= 0 || image.length > std::numeric_limits<std::int32_t>::max())
    return Failed(Refuse(IMGSEEK_INVALID_ARGUMENT,
                         "%s length %lld is outside 1 to 2147483647 bytes", RoleName(role),
                         static_cast<long long>(image.length)));
  DecodeOutcome outcome =
      DecodeGrayWithin(static_cast<const unsigned char*>(image.data),
                       static_cast<std::int32_t>(image.length), maxPixels, threads);
  switch (outcome.failure) {
    case DecodeFailure::None: break;
    case DecodeFailure::TooLarge: return Failed(TooLargeFile(role, maxPixels));
    case DecodeFailure::OutOfMemory: return Failed(OutOfMemory(role));
    // The decoder's own word, as info.reason has always carried it.
    case DecodeFailure::Undecodable: return Failed(Refuse(Undecodable(role), "%s", outcome.reason));
  }
  GrayInput input;
  // The view is taken after the move, from the image input now holds, because outcome.image has
  // given its pixels away.
  input.owned = std::move(outcome.image);
  input.view = input.owned.View();
  return input;
}

}  // namespace

const char* RoleName(ImageRole role) noexcept {
  switch (role) {
    case ImageRole::Source: return "source";
    case ImageRole::Template: return "template";
    case ImageRole::Mask: return "mask";
    case ImageRole::EdgeImage: return "image";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "image";
}

// Called once a description is known to be bad, to find out why: it repeats the tests of ReadGray
// in order and words the first that fails. The last return is what remains, a buffer too large to
// address, so calling this for a good image would still refuse it.
std::int32_t RefuseDescription(const imgseek_image& image, ImageRole role, int bytesPerPixel) {
  const char* name = RoleName(role);
  if (image.data == nullptr)
    return Refuse(IMGSEEK_INVALID_ARGUMENT, "%s data is a null pointer", name);
  if (bytesPerPixel == 0)
    return Refuse(IMGSEEK_INVALID_ARGUMENT,
                  "%s format %d is not one of IMGSEEK_ENCODED (0) to IMGSEEK_BGRA32 (5)", name,
                  static_cast<int>(image.format));
  if (image.width <= 0 || image.height <= 0)
    return Refuse(IMGSEEK_INVALID_ARGUMENT,
                  "%s is %d x %d pixels; width and height must be at least 1", name,
                  static_cast<int>(image.width), static_cast<int>(image.height));
  const std::int64_t rowBytes = static_cast<std::int64_t>(image.width) * bytesPerPixel;
  // Widened before the negation, since the lowest int32_t has no positive counterpart in 32 bits.
  const std::int64_t span =
      image.stride < 0 ? -static_cast<std::int64_t>(image.stride) : image.stride;
  // Indexed by bytes per pixel. Entries 0 and 2 are fillers: 0 has returned above, and
  // BytesPerPixel never gives 2.
  static const char* const kPixels[] = {"", "grey", "", "RGB or BGR", "RGBA or BGRA"};
  // Stride 0 stands for packed rows and cannot be too short. For 100 RGB pixels a row is 300
  // bytes, so a stride of -200 has a span of 200 and is refused.
  if (image.stride != 0 && span < rowBytes)
    return Refuse(IMGSEEK_INVALID_ARGUMENT,
                  "%s stride %d is shorter than a row of %d %s pixels (%lld bytes)", name,
                  static_cast<int>(image.stride), static_cast<int>(image.width),
                  kPixels[bytesPerPixel], static_cast<long long>(rowBytes));
  return Refuse(IMGSEEK_INVALID_ARGUMENT,
                "%s of %d rows %lld bytes apart does not fit the address space", name,
                static_cast<int>(image.height), static_cast<long long>(span));
}

// 0 covers IMGSEEK_ENCODED as well as unknown formats, as neither has a fixed pixel size. The
// sizes must agree with the switch in ReadGray.
int BytesPerPixel(std::int32_t format) noexcept {
  switch (format) {
    case IMGSEEK_GRAY8: return 1;
    case IMGSEEK_RGB24:
    case IMGSEEK_BGR24: return 3;
    case IMGSEEK_RGBA32:
    case IMGSEEK_BGRA32: return 4;
    default: return 0;
  }
}

std::int32_t RefusePixelCount(const imgseek_image& image, ImageRole role, std::int64_t maxPixels) {
  char limit[64];
  LimitText(maxPixels, limit);
  return Refuse(TooLarge(role), "%s is %d x %d = %lld pixels, above %s", RoleName(role),
                static_cast<int>(image.width), static_cast<int>(image.height),
                static_cast<long long>(image.width) * image.height, limit);
}

std::int32_t RefuseTooLargeFile(ImageRole role, std::int64_t maxPixels) {
  return TooLargeFile(role, maxPixels);
}

// With packed set, grey rows come out exactly width bytes apart, top row first. onDemand matters
// only for raw colour; grey and encoded images ignore it.
GrayInput ReadGray(const imgseek_image& image, ImageRole role, std::int64_t maxPixels, bool packed,
                   std::int32_t threads, bool onDemand) {
  // The 0 for bytes per pixel is harmless here, because RefuseDescription tests the null pointer
  // before the format.
  if (image.data == nullptr) return Failed(RefuseDescription(image, role, 0));
  if (image.format == IMGSEEK_ENCODED) return Decoded(image, role, maxPixels, threads);

  int bytesPerPixel = 0;
  ColourLayout layout = ColourLayout::Rgb;
  switch (image.format) {
    case IMGSEEK_GRAY8: bytesPerPixel = 1; break;
    case IMGSEEK_RGB24: bytesPerPixel = 3, layout = ColourLayout::Rgb; break;
    case IMGSEEK_BGR24: bytesPerPixel = 3, layout = ColourLayout::Bgr; break;
    case IMGSEEK_RGBA32: bytesPerPixel = 4, layout = ColourLayout::Rgba; break;
    case IMGSEEK_BGRA32: bytesPerPixel = 4, layout = ColourLayout::Bgra; break;
    default: return Failed(RefuseDescription(image, role, 0));
  }
  // Every size is checked in 64 bits before any pointer arithmetic.
  const std::int64_t width = image.width, height = image.height;
  if (width <= 0 || height <= 0) return Failed(RefuseDescription(image, role, bytesPerPixel));
  const std::int64_t rowBytes = width * bytesPerPixel;
  // A negative stride means that data points at the top row and each later row lies at a lower
  // address. Only the distance, span, counts in the size checks; the signed stride is kept for
  // walking the rows.
  const std::int64_t stride = image.stride == 0 ? rowBytes : image.stride;
  const std::int64_t span = stride < 0 ? -stride : stride;
  if (span < rowBytes) return Failed(RefuseDescription(image, role, bytesPerPixel));
  // Both factors come from int32_t fields, so the product stays below 2^62 and cannot overflow.
  if (width * height > Budget(maxPixels)) return Failed(RefusePixelCount(image, role, maxPixels));
  // The buffer must be addressable as a whole: (height - 1) rows of span and one row.
  if ((height - 1) * span + rowBytes > std::numeric_limits<std::ptrdiff_t>::max())
    return Failed(RefuseDescription(image, role, bytesPerPixel));

  const auto* top = static_cast<const std::uint8_t*>(image.data);
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  GrayInput input;
  // Compares the signed stride, not span: for a packed request 100 pixels wide, strides of 104 and
  // -100 both go to the copy below, and only 100 is viewed in place.
  if (bytesPerPixel == 1 && (!packed || stride == width)) {
    input.view = {top, w, h, static_cast<std::ptrdiff_t>(stride)};  // the caller's own bytes
  } else if (bytesPerPixel == 1) {
    // Copying row by row drops the padding and, with a negative stride, puts the rows in ascending
    // order in memory.
    input.owned = Image(w, h);
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(input.owned.data() + static_cast<std::ptrdiff_t>(y) * w,
                  top + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(w));
    input.view = input.owned.View();
  } else if (onDemand) {
    // The view is taken before ownership moves into pending. Moving the unique_ptr leaves the
    // object at its address, so the view stays good as long as input keeps it.
    auto rows =
        std::make_unique<GrayRowsOnDemand>(top, w, h, static_cast<std::ptrdiff_t>(stride), layout);
    input.view = rows->View();
    input.pending = std::move(rows);
  } else {
    // Converts the whole image now, which makes the result independent of the caller's buffer.
    // This is the only raw route that uses threads.
    input.owned = ReduceToGray(top, w, h, static_cast<std::ptrdiff_t>(stride), layout, threads);
    input.view = input.owned.View();
  }
  return input;
}

}  // namespace imgseek
