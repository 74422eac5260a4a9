#include "decode/decode_gray.h"

#include <stb/stb_image.h>

#include <vector>

#include "decode/decode_guards.h"
#include "decode/decoder_allocator.h"
#include "decode/formats/fast_decode.h"
#include "decode/native_channel_gray.h"
#include "decode/psd_matte_gray.h"

namespace imgseek {
namespace {

Image DecodeOneChannel(const unsigned char* data, std::int32_t length) {
  int width = 0, height = 0, channelsInFile = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 1);
  if (pixels == nullptr) return {};
  // Must come before the caller's scope closes, which would otherwise release the block that the
  // image adopts.
  DecoderAllocationScope::Keep(pixels);
  return Image::Adopt(pixels, width, height);
}

DecodeOutcome Refused(DecodeFailure failure, const char* reason) {
  DecodeOutcome outcome;
  outcome.failure = failure;
  outcome.reason = reason;
  return outcome;
}

DecodeOutcome DecodeGuarded(const unsigned char* data, std::int32_t length, std::int64_t maxPixels,
                            std::int32_t threads, bool keepEmpty) {
  // Whatever a failing decode leaves allocated is released when the scope closes.
  DecoderAllocationScope scope;
  GuardedFile file = GuardBeforeDecoding(data, length, maxPixels, keepEmpty);
  if (file.failure != DecodeFailure::None) return Refused(file.failure, file.reason);
  data = file.data;
  length = file.length;
  const ImageFormat format = file.format;

  DecodeOutcome outcome;
  // An empty image kept for the original edge map goes to stb_image, which has always given it.
  // A JPEG header of no pixels is refused by stb_image's own header steps, which the JPEG road
  // reads with: that road gives the edge map stb_image's grey as well.
  if (!keepEmpty || format == ImageFormat::Jpeg) {
    PixelSink sink(false, false, threads);
    switch (DecodeFast(format, data, length, sink)) {
      case FastDecode::Decoded: outcome.image = sink.TakeGray(); return outcome;
      case FastDecode::OutOfMemory: return Refused(DecodeFailure::OutOfMemory, "");
      case FastDecode::NotTaken: break;
    }
  }
  if (format == ImageFormat::Pic) outcome.image = DecodePicGray(data, length);
  else if (format == ImageFormat::Pnm && stbi_is_16_bit_from_memory(data, length) != 0)
    outcome.image = DecodePnm16Gray(data, length);
  else if (format == ImageFormat::Psd && PsdHasAlphaMatte(data, length))
    outcome.image = DecodePsdMatteGray(data, length);
  else outcome.image = DecodeOneChannel(data, length);
  if (outcome.image) return outcome;
  if (DecoderAllocationScope::Exhausted()) return Refused(DecodeFailure::OutOfMemory, "");
  return Refused(DecodeFailure::Undecodable, ReasonOr(stbi_failure_reason(), "corrupt image"));
}

}  // namespace

DecodeOutcome DecodeGrayWithin(const unsigned char* data, std::int32_t length,
                               std::int64_t maxPixels, std::int32_t threads) {
  return DecodeGuarded(data, length, maxPixels, threads, false);
}

Image DecodeGrayKeepingEmpty(const unsigned char* data, std::int32_t length) {
  return DecodeGuarded(data, length, 0, 0, true).image;
}

Image DecodeGray(const unsigned char* data, std::int32_t length) {
  // A maxPixels of 0 leaves MaxDecodePixels as the limit.
  return DecodeGrayWithin(data, length, 0).image;
}

}  // namespace imgseek
