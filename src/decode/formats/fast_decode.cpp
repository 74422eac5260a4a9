/*
 * Picks the decoder by the recognised format alone and returns its result unchanged, so a refusal
 * by one decoder is never retried with another.
 */
#include "decode/formats/fast_decode.h"

namespace imgseek {

FastDecode DecodeFast(ImageFormat format, const unsigned char* data, std::int32_t length,
                      PixelSink& sink) {
  switch (format) {
    case ImageFormat::Bmp: return DecodeBmpFast(data, length, sink);
    case ImageFormat::Pnm: return DecodePnmFast(data, length, sink);
    case ImageFormat::Tga: return DecodeTgaFast(data, length, sink);
    case ImageFormat::Hdr: return DecodeHdrFast(data, length, sink);
    case ImageFormat::Jpeg: return DecodeJpegFast(data, length, sink);
#if defined(IMGSEEK_FAST_PNG)
    case ImageFormat::Png: return DecodePngFast(data, length, sink);
#endif
    // Png also lands here when IMGSEEK_FAST_PNG is undefined; the sink is left untouched.
    default: return FastDecode::NotTaken;
  }
}

}  // namespace imgseek
