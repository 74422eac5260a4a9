#include "decode/decode_guards.h"

#include <stb/stb_image.h>

#include "decode/decode_limits.h"
#include "decode/decoder_allocator.h"
#include "decode/hdr_run_check.h"
#include "decode/jpeg_block_coverage.h"
#include "decode/jpeg_huffman_check.h"
#include "decode/jpeg_scan_check.h"
#include "decode/palette_fill.h"
#include "decode/payload_checks.h"

namespace imgseek {
namespace {

// imgseek_decoder_info_reason takes formats in this order.
static_assert(static_cast<int>(ImageFormat::Png) == 0 && static_cast<int>(ImageFormat::Bmp) == 1 &&
                  static_cast<int>(ImageFormat::Jpeg) == 5 &&
                  static_cast<int>(ImageFormat::Tga) == 8,
              "the decoder unit's table of formats follows ImageFormat");

constexpr const char* kTruncated = "pixel data shorter than the header claims";
constexpr const char* kOutOfProportion = "header claims more pixels than the file's bytes can hold";
constexpr const char* kNoPixels = "header gives the image no pixels (width or height 0)";

// The checks that stb_image 2.27 needs before it reads the pixels: none of them refuses a file
// that the decoder would decode into a picture the file actually holds. Null when the file may
// be decoded, else why not.
const char* RefusalBeforeDecoding(ImageFormat format, const unsigned char* data,
                                  std::int32_t length, std::int64_t width, std::int64_t height,
                                  int channels) {
  switch (format) {
    case ImageFormat::Bmp:
      return BmpCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    case ImageFormat::Gif:
      return GifDataCanCoverCanvas(length, width, height) ? nullptr : kOutOfProportion;
    case ImageFormat::Jpeg:
      if (!JpegScanDataCoversBlocks(data, length)) return "JPEG scan data shorter than its blocks";
      return JpegScansAdvance(data, length) ? nullptr : "JPEG scans that add nothing to the image";
    case ImageFormat::Pic:
      return PicRunsInProportion(length, width, height) ? nullptr : kOutOfProportion;
    case ImageFormat::Pnm:
      return PnmCanHoldPixels(length, width, height, channels,
                              stbi_is_16_bit_from_memory(data, length) != 0)
                 ? nullptr
                 : kTruncated;
    case ImageFormat::Png: return PngIdatChunksFit(data, length) ? nullptr : kTruncated;
    case ImageFormat::Psd:
      return PsdCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    case ImageFormat::Tga:
      return TgaCanHoldPixels(data, length, width, height) ? nullptr : kTruncated;
    default: return nullptr;
  }
}

GuardedFile Refuse(GuardedFile& file, DecodeFailure failure, const char* reason) {
  file.failure = failure;
  file.reason = reason;
  return std::move(file);
}

}  // namespace

const char* ReasonOr(const char* reason, const char* fallback) {
  return reason != nullptr && reason[0] != '\0' ? reason : fallback;
}

GuardedFile GuardBeforeDecoding(const unsigned char* data, std::int32_t length,
                                std::int64_t maxPixels, bool keepEmpty) {
  GuardedFile file;
  imgseek_decoder_clear_failure_reason();
  const ImageFormat format = SniffImageFormat(data, length);
  file.format = format;
  // Both walk structures that even the decoder's size query would trip over.
  if (format == ImageFormat::Jpeg && !JpegHuffmanTablesFit(data, length))
    return Refuse(file, DecodeFailure::Undecodable, "JPEG Huffman table overfull");
  // Refused as too large everywhere, as the Windows builds' decoder has always refused it.
  if (format == ImageFormat::Hdr && HdrSideOutsideInt(data, length))
    return Refuse(file, DecodeFailure::TooLarge, "");
  if (format == ImageFormat::Hdr && !HdrDataIsComplete(data, length))
    return Refuse(file, DecodeFailure::Undecodable, "HDR data truncated");

  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    const char* own = format == ImageFormat::Unknown
                          ? nullptr
                          : imgseek_decoder_info_reason(data, length, static_cast<int>(format));
    return Refuse(file, DecodeFailure::Undecodable, ReasonOr(own, "unknown image type"));
  }
  file.channels = channels;
  // The size query passes a top-down BMP's negative height through; the decoder then uses its
  // magnitude. A negative width is refused by every decoder.
  if (width < 0) return Refuse(file, DecodeFailure::Undecodable, "negative width");
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  // BMP and PNM headers may say 0 x N, which the decoder turns into an empty "image" (and a
  // BMP of 0 x 15,800,000 into a loop over its rows).
  file.empty = width == 0 || rows == 0;
  if (file.empty && !keepEmpty) return Refuse(file, DecodeFailure::Undecodable, kNoPixels);
  const std::int64_t budget =
      maxPixels > 0 && maxPixels < MaxDecodePixels ? maxPixels : MaxDecodePixels;
  if (width * rows > budget) return Refuse(file, DecodeFailure::TooLarge, "");
  if (const char* refusal = RefusalBeforeDecoding(format, data, length, width, rows, channels))
    return Refuse(file, DecodeFailure::Undecodable, refusal);
  // Indices past a short palette read black from a copy's full palette, not the decoder's stack.
  if (!FillShortPalette(format, data, length, file.filled))
    return Refuse(file, DecodeFailure::Undecodable, "palette copy too large for the decoder");
  file.data = data;
  file.length = length;
  if (!file.filled.empty()) {
    file.data = file.filled.data();
    file.length = static_cast<std::int32_t>(file.filled.size());
  }
  return file;
}

}  // namespace imgseek
