/*
 * Turns an image into separate byte planes: one grey, or red, green and blue, plus alpha when
 * asked for. ReadPlanes picks the route: grey goes through ReadGray, encoded files through the
 * colour decoder, and pixel buffers through Describe and SplitChannels unless their bytes can be
 * viewed directly. Views point into the caller's memory or into images held by the same
 * PlaneInput, so both must outlive their use.
 */
#include "api/plane_input.h"

#include <limits>
#include <utility>

#include "api/last_reason.h"
#include "decode/decode_colour.h"
#include "decode/decode_limits.h"
#include "decode/split_channels.h"

namespace imgseek {
namespace {

// The status with the reason already set (by Refuse here or in ReadGray).
PlaneInput Failed(std::int32_t status) {
  PlaneInput input;
  input.status = status;
  // This points at the thread's reason buffer and is no copy, so a later Refuse on the same thread
  // changes the text.
  input.reason = LastReason();
  return input;
}

// A source or an edge map's image gets SOURCE_UNDECODABLE, a template or mask
// TEMPLATE_UNDECODABLE. The decoder's text is passed as an argument to "%s", so a percent sign in
// it is not read as a format.
std::int32_t StatusOf(const ColourDecodeOutcome& outcome, ImageRole role, std::int64_t maxPixels) {
  const bool source = SourceStatuses(role);
  switch (outcome.failure) {
    case DecodeFailure::None: return IMGSEEK_OK;
    case DecodeFailure::TooLarge: return RefuseTooLargeFile(role, maxPixels);
    case DecodeFailure::OutOfMemory:
      return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out decoding the %s", RoleName(role));
    case DecodeFailure::Undecodable: break;
  }
  return Refuse(source ? IMGSEEK_SOURCE_UNDECODABLE : IMGSEEK_TEMPLATE_UNDECODABLE, "%s",
                outcome.reason);
}

// The decoder's planes of an encoded file; `keep` of them (3 or 4) become views.
PlaneInput Decoded(const imgseek_image& image, ImageRole role, std::int64_t maxPixels,
                   bool withAlpha, std::int32_t threads) {
  // The upper bound keeps the cast to 32 bits below from losing part of the length.
  if (image.length <= 0 || image.length > std::numeric_limits<std::int32_t>::max())
    return Failed(Refuse(IMGSEEK_INVALID_ARGUMENT,
                         "%s length %lld is outside 1 to 2147483647 bytes", RoleName(role),
                         static_cast<long long>(image.length)));
  ColourDecodeOutcome outcome =
      DecodeColourWithin(static_cast<const unsigned char*>(image.data),
                         static_cast<std::int32_t>(image.length), maxPixels, withAlpha, threads);
  if (outcome.failure != DecodeFailure::None) return Failed(StatusOf(outcome, role, maxPixels));
  PlaneInput input;
  for (int p = 0; p < 4; ++p) input.owned[p] = std::move(outcome.planes[p]);
  // Plane 3 is dropped when it is not wanted or the file has no alpha, so ReadPlanes can test
  // owned[3] to learn whether there is one.
  if (withAlpha && outcome.hasAlpha) input.alpha = input.owned[3].View();
  else input.owned[3].reset();
  return input;
}

// A pixel buffer's description checked as ReadGray checks it: bytes per pixel, or 0 for a
// bad description; the stride in bytes.
int Describe(const imgseek_image& image, std::int64_t& stride) {
  int bpp = 0;
  switch (image.format) {
    case IMGSEEK_GRAY8: bpp = 1; break;
    case IMGSEEK_RGB24:
    case IMGSEEK_BGR24: bpp = 3; break;
    case IMGSEEK_RGBA32:
    case IMGSEEK_BGRA32: bpp = 4; break;
    default: return 0;
  }
  const std::int64_t width = image.width, height = image.height;
  if (width <= 0 || height <= 0) return 0;
  const std::int64_t rowBytes = width * bpp;
  stride = image.stride == 0 ? rowBytes : image.stride;
  // A negative stride is accepted as long as its magnitude covers a row.
  const std::int64_t span = stride < 0 ? -stride : stride;
  if (span < rowBytes) return 0;
  // The last row counts only its own bytes: 3 rows of 5 RGB24 pixels at stride 16 span 2 * 16 + 15
  // = 47 bytes.
  if ((height - 1) * span + rowBytes > std::numeric_limits<std::ptrdiff_t>::max()) return 0;
  return bpp;
}

}  // namespace

PlaneInput ReadPlanes(const imgseek_image& image, ImageRole role, std::int64_t maxPixels,
                      bool colour, bool withAlpha, std::int32_t threads) {
  if (image.data == nullptr) return Failed(RefuseDescription(image, role, 0));
  PlaneInput input;
  if (!colour) {
    input.gray = ReadGray(image, role, maxPixels, false, threads);
    if (input.gray.status != IMGSEEK_OK) return Failed(input.gray.status);
    input.planes[0] = input.gray.view;
    if (!withAlpha) return input;
    if (image.format == IMGSEEK_ENCODED) {
      // The grey plane is the grey decoder's; the alpha comes from a second, colour decode.
      PlaneInput decoded = Decoded(image, role, maxPixels, true, threads);
      if (decoded.status != IMGSEEK_OK) return Failed(decoded.status);
      input.owned[3] = std::move(decoded.owned[3]);
      if (input.owned[3]) input.alpha = input.owned[3].View();
      return input;
    }
  } else if (image.format == IMGSEEK_ENCODED) {
    input = Decoded(image, role, maxPixels, withAlpha, threads);
    if (input.status != IMGSEEK_OK) return input;
    input.channels = 3;
    for (int c = 0; c < 3; ++c) input.planes[c] = input.owned[c].View();
    return input;
  }

  // What arrives here is a pixel buffer read in colour, or in grey with alpha wanted.
  std::int64_t stride = 0;
  const int bpp = Describe(image, stride);
  if (bpp == 0) return Failed(RefuseDescription(image, role, BytesPerPixel(image.format)));
  // A budget of 0, or one above the ceiling, becomes the ceiling.
  const std::int64_t budget =
      maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
  if (static_cast<std::int64_t>(image.width) * image.height > budget)
    return Failed(RefusePixelCount(image, role, maxPixels));
  const auto* top = static_cast<const std::uint8_t*>(image.data);
  const std::int32_t w = image.width, h = image.height;
  // The planes the caller's bytes cannot serve as they are, split in one pass.
  int offsets[4] = {};
  // `offsets` holds the byte position of each wanted channel within a pixel, and `count` how many
  // there are. BGRA in colour with alpha gives 2, 1, 0, 3; RGBA in grey with alpha gives just 3.
  int count = 0;
  if (colour) {
    input.channels = 3;
    if (bpp == 1) {
      // R = G = B: the caller's bytes, three times.
      for (int c = 0; c < 3; ++c)
        input.planes[c] = {top, w, h, static_cast<std::ptrdiff_t>(stride)};
    } else {
      const bool bgr = image.format == IMGSEEK_BGR24 || image.format == IMGSEEK_BGRA32;
      for (int c = 0; c < 3; ++c) offsets[count++] = bgr ? 2 - c : c;
    }
  }
  const bool alpha = withAlpha && bpp == 4;
  if (alpha) offsets[count++] = 3;
  // Nothing needs splitting for a GRAY8 buffer, or for a grey reading of a format without alpha.
  if (count == 0) return input;
  Image planes[4];
  for (int k = 0; k < count; ++k) planes[k] = Image::Unfilled(w, h);  // every byte split below
  SplitChannels(top, w, h, static_cast<std::ptrdiff_t>(stride), bpp, offsets, count, planes,
                threads);
  // Alpha is the last plane split. In a grey reading it is also the only one, which leaves 0
  // colours here, so planes[0] keeps ReadGray's view.
  const int colours = alpha ? count - 1 : count;
  for (int c = 0; c < colours; ++c) {
    input.owned[c] = std::move(planes[c]);
    input.planes[c] = input.owned[c].View();
  }
  if (alpha) {
    input.owned[3] = std::move(planes[count - 1]);
    input.alpha = input.owned[3].View();
  }
  return input;
}

}  // namespace imgseek
