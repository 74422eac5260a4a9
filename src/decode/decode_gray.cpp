#include "decode/decode_gray.h"

#include <stb/stb_image.h>

#include <vector>

#include "decode/decode_limits.h"
#include "decode/decoder_allocator.h"
#include "decode/hdr_run_check.h"
#include "decode/image_format.h"
#include "decode/jpeg_huffman_check.h"
#include "decode/jpeg_scan_check.h"
#include "decode/native_channel_gray.h"
#include "decode/palette_fill.h"
#include "decode/payload_checks.h"
#include "decode/psd_matte_gray.h"

namespace imgseek {
namespace {

// imgseek_decoder_info_reason takes formats in this order.
static_assert(static_cast<int>(ImageFormat::Png) == 0 && static_cast<int>(ImageFormat::Bmp) == 1 &&
                  static_cast<int>(ImageFormat::Jpeg) == 5 && static_cast<int>(ImageFormat::Tga) == 8,
              "the decoder unit's table of formats follows ImageFormat");

const char* ReasonOr(const char* reason, const char* fallback) {
  return reason != nullptr && reason[0] != '\0' ? reason : fallback;
}

constexpr const char* kTruncated = "pixel data shorter than the header claims";

// The checks that stb_image 2.27 needs before it reads the pixels: none of them refuses a file
// that the decoder would decode into a picture the file actually holds. Null when the file may
// be decoded, else why not.
const char* RefusalBeforeDecoding(ImageFormat format, const unsigned char* data, std::int32_t length,
                                  std::int64_t width, std::int64_t height, int channels) {
  switch (format) {
    case ImageFormat::Bmp: return BmpCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    case ImageFormat::Jpeg:
      return JpegScansAdvance(data, length) ? nullptr : "JPEG scans that add nothing to the image";
    case ImageFormat::Pnm:
      return PnmCanHoldPixels(length, width, height, channels, stbi_is_16_bit_from_memory(data, length) != 0)
                 ? nullptr
                 : kTruncated;
    case ImageFormat::Psd: return PsdCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    case ImageFormat::Tga: return TgaCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    default: return nullptr;
  }
}

Image DecodeOneChannel(const unsigned char* data, std::int32_t length) {
  int width = 0, height = 0, channelsInFile = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 1);
  if (pixels == nullptr) return {};
  DecoderAllocationScope::Keep(pixels);
  return Image::Adopt(pixels, width, height);
}

DecodeOutcome Refused(DecodeFailure failure, const char* reason) {
  DecodeOutcome outcome;
  outcome.failure = failure;
  outcome.reason = reason;
  return outcome;
}

}  // namespace

DecodeOutcome DecodeGrayWithin(const unsigned char* data, std::int32_t length, std::int64_t maxPixels) {
  // Whatever a failing decode leaves allocated is released when the scope closes.
  DecoderAllocationScope scope;
  imgseek_decoder_clear_failure_reason();
  const ImageFormat format = SniffImageFormat(data, length);
  // Both walk structures that even the decoder's size query would trip over.
  if (format == ImageFormat::Jpeg && !JpegHuffmanTablesFit(data, length))
    return Refused(DecodeFailure::Undecodable, "JPEG Huffman table overfull");
  if (format == ImageFormat::Hdr && !HdrDataIsComplete(data, length))
    return Refused(DecodeFailure::Undecodable, "HDR data truncated");

  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    const char* own = format == ImageFormat::Unknown
                          ? nullptr
                          : imgseek_decoder_info_reason(data, length, static_cast<int>(format));
    return Refused(DecodeFailure::Undecodable, ReasonOr(own, "unknown image type"));
  }
  // The size query passes a top-down BMP's negative height through; the decoder then uses its
  // magnitude. A negative width is refused by every decoder.
  if (width < 0) return Refused(DecodeFailure::Undecodable, "negative width");
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  const std::int64_t budget = maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
  if (width * rows > budget) return Refused(DecodeFailure::TooLarge, "");
  if (const char* refusal = RefusalBeforeDecoding(format, data, length, width, rows, channels))
    return Refused(DecodeFailure::Undecodable, refusal);
  // Indices past a short palette read black from a copy's full palette, not the decoder's stack.
  std::vector<unsigned char> filled;
  if (!FillShortPalette(format, data, length, filled))
    return Refused(DecodeFailure::Undecodable, "palette copy too large for the decoder");
  if (!filled.empty()) {
    data = filled.data();
    length = static_cast<std::int32_t>(filled.size());
  }

  DecodeOutcome outcome;
  if (format == ImageFormat::Pic)
    outcome.image = DecodePicGray(data, length);
  else if (format == ImageFormat::Pnm && stbi_is_16_bit_from_memory(data, length) != 0)
    outcome.image = DecodePnm16Gray(data, length);
  else if (format == ImageFormat::Psd && PsdHasAlphaMatte(data, length))
    outcome.image = DecodePsdMatteGray(data, length);
  else
    outcome.image = DecodeOneChannel(data, length);
  if (outcome.image) return outcome;
  if (DecoderAllocationScope::Exhausted()) return Refused(DecodeFailure::OutOfMemory, "");
  return Refused(DecodeFailure::Undecodable, ReasonOr(stbi_failure_reason(), "corrupt image"));
}

Image DecodeGray(const unsigned char* data, std::int32_t length) {
  return DecodeGrayWithin(data, length, 0).image;
}

}  // namespace imgseek
