// Fast decoders for the formats whose pixels the file defines fully (BMP, binary PNM, TGA,
// Radiance HDR, and PNG where the build has zlib): the headers and chunks are read by
// stb_image 2.27's own rules, and the pixels go straight to grey or to the colour planes, row by
// row on the team (PNG's inflating and unfiltering stay serial), without stb_image's interleaved
// image and its conversion. Each gives exactly stb_image's pixels. Whatever a decoder is not sure
// to read as stb_image does (a layout it does not cover, a header stb_image refuses, pixel data
// that runs past the end of the file) is not taken: the caller hands the file to stb_image, so a
// fast decoder never refuses a file nor gives another pixel.
#pragma once

#include <cstdint>

#include "decode/formats/pixel_sink.h"
#include "decode/image_format.h"

namespace imgseek {

enum class FastDecode { NotTaken, Decoded, OutOfMemory };

// The bytes are those GuardBeforeDecoding returned (a short palette already filled out);
// `format` is what it recognised. On Decoded the sink holds the pixels; on NotTaken nothing
// was allocated.
FastDecode DecodeFast(ImageFormat format, const unsigned char* data, std::int32_t length,
                      PixelSink& sink);

// The formats' halves of DecodeFast.
FastDecode DecodeBmpFast(const unsigned char* data, std::int32_t length, PixelSink& sink);
FastDecode DecodePnmFast(const unsigned char* data, std::int32_t length, PixelSink& sink);
FastDecode DecodeTgaFast(const unsigned char* data, std::int32_t length, PixelSink& sink);
FastDecode DecodeHdrFast(const unsigned char* data, std::int32_t length, PixelSink& sink);
// Grey only: a colour sink is never taken.
FastDecode DecodeJpegFast(const unsigned char* data, std::int32_t length, PixelSink& sink);
FastDecode DecodePngFast(const unsigned char* data, std::int32_t length,
                         PixelSink& sink);  // IMGSEEK_FAST_PNG

}  // namespace imgseek
