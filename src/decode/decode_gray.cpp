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

namespace imgseek {
namespace {

// The checks that stb_image 2.27 needs before it reads the pixels: none of them refuses a file
// that the decoder would decode into a picture the file actually holds.
bool SafeToDecode(ImageFormat format, const unsigned char* data, std::int32_t length,
                  std::int64_t width, std::int64_t height, int channels) {
  if (width * height > MaxDecodePixels) return false;
  switch (format) {
    case ImageFormat::Bmp: return BmpCanHoldPixels(data, length, width, height);
    case ImageFormat::Jpeg: return JpegScansAdvance(data, length);
    case ImageFormat::Pnm:
      return PnmCanHoldPixels(length, width, height, channels, stbi_is_16_bit_from_memory(data, length) != 0);
    case ImageFormat::Psd: return PsdCanHoldPixels(data, length, width, height);
    case ImageFormat::Tga: return TgaCanHoldPixels(data, length, width, height);
    default: return true;
  }
}

DecodedImage DecodeOneChannel(const unsigned char* data, std::int32_t length) {
  DecodedImage image;
  int width = 0, height = 0, channelsInFile = 0;
  image.pixels.reset(stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 1));
  if (image.pixels) {
    DecoderAllocationScope::Keep(image.pixels.get());
    image.width = width;
    image.height = height;
  }
  return image;
}

}  // namespace

DecodedImage DecodeGray(const unsigned char* data, std::int32_t length) {
  // Whatever a failing decode leaves allocated is released when the scope closes.
  DecoderAllocationScope scope;
  const ImageFormat format = SniffImageFormat(data, length);
  // Both walk structures that even the decoder's size query would trip over.
  if (format == ImageFormat::Jpeg && !JpegHuffmanTablesFit(data, length)) return {};
  if (format == ImageFormat::Hdr && !HdrDataIsComplete(data, length)) return {};

  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) return {};
  // The size query passes a top-down BMP's negative height through; the decoder then uses its
  // magnitude. A negative width is refused by every decoder.
  if (width < 0) return {};
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (!SafeToDecode(format, data, length, width, rows, channels)) return {};
  // Indices past a short palette read black from a copy's full palette, not the decoder's stack.
  std::vector<unsigned char> filled;
  if (!FillShortPalette(format, data, length, filled)) return {};
  if (!filled.empty()) {
    data = filled.data();
    length = static_cast<std::int32_t>(filled.size());
  }

  if (format == ImageFormat::Pic) return DecodePicGray(data, length);
  if (format == ImageFormat::Pnm && stbi_is_16_bit_from_memory(data, length) != 0)
    return DecodePnm16Gray(data, length);
  return DecodeOneChannel(data, length);
}

}  // namespace imgseek
