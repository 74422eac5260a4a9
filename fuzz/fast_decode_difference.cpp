/*
 * Decodes one file by the fast path and by stb_image and reports the first disagreement as a fixed
 * text, with null meaning none. CompareFastWithStb runs the guards, then DecodeFast twice, into a
 * grey sink and into a colour sink. Only what the fast path decoded is compared, so a file that
 * both entries decline is no difference. The comparers check the size first and the pixels last,
 * since the pixel checks rely on equal dimensions.
 */
#include "fast_decode_difference.h"

#include <stb/stb_image.h>

#include <cstring>
#include <memory>

#include "decode/decode_guards.h"
#include "decode/decoder_allocator.h"
#include "decode/formats/fast_decode.h"
#include "decode/native_channel_gray.h"

namespace imgseek::fuzz {
namespace {

using DecoderBuffer = std::unique_ptr<void, void (*)(void*)>;

// The format is tested first because stb_image's 16-bit test also accepts other formats, such as
// 16-bit PNG.
bool IsPnm16(const GuardedFile& file) {
  return file.format == ImageFormat::Pnm && stbi_is_16_bit_from_memory(file.data, file.length) != 0;
}

const char* CompareGray(const GuardedFile& file, PixelSink& sink) {
  const std::int32_t w = sink.width(), h = sink.height();
  Image fast = sink.TakeGray();
  if (IsPnm16(file)) {
    const Image reference = DecodePnm16Gray(file.data, file.length);
    if (!reference) return "grey: stb_image refuses a file the fast path decodes";
    if (reference.width() != w || reference.height() != h) return "grey: another size";
    return std::memcmp(reference.data(), fast.data(), fast.size()) == 0 ? nullptr
                                                                        : "grey: other pixels";
  }
  int rw = 0, rh = 0, n = 0;
  // Asks stb_image for one channel, so its own grey conversion is the reference; n is not
  // compared.
  DecoderBuffer reference(stbi_load_from_memory(file.data, file.length, &rw, &rh, &n, 1),
                          imgseek_decoder_free);
  if (!reference) return "grey: stb_image refuses a file the fast path decodes";
  if (rw != w || rh != h) return "grey: another size";
  return std::memcmp(reference.get(), fast.data(), fast.size()) == 0 ? nullptr
                                                                     : "grey: other pixels";
}

const char* CompareColour(const GuardedFile& file, PixelSink& sink) {
  const std::size_t pixels =
      static_cast<std::size_t>(sink.width()) * static_cast<std::size_t>(sink.height());
  Image planes[4];
  for (int k = 0; k < 4; ++k) planes[k] = sink.TakePlane(k);
  int rw = 0, rh = 0, inFile = 0;
  if (IsPnm16(file)) {
    // Zero requested channels keeps the file's own count, which is therefore the stride of the
    // samples below.
    DecoderBuffer samples(stbi_load_16_from_memory(file.data, file.length, &rw, &rh, &inFile, 0),
                          imgseek_decoder_free);
    if (!samples) return "colour: stb_image refuses a file the fast path decodes";
    if (rw != sink.width() || rh != sink.height()) return "colour: another size";
    if (inFile != sink.channelsInFile()) return "colour: another channel count";
    const auto* s = static_cast<const stbi_us*>(samples.get());
    for (std::size_t i = 0; i < pixels; ++i) {
      const stbi_us* p = s + i * static_cast<std::size_t>(inFile);
      // With three channels the step picks samples 0, 1 and 2; otherwise sample 0 stands for all
      // three colours. The shift keeps the high byte: 4863 becomes 18.
      const int step = inFile == 3 ? 1 : 0;
      if (planes[0].data()[i] != (p[0] >> 8) || planes[1].data()[i] != (p[step] >> 8) ||
          planes[2].data()[i] != (p[2 * step] >> 8) || planes[3].data()[i] != 255)
        return "colour: other pixels";
    }
    return nullptr;
  }
  DecoderBuffer rgba(stbi_load_from_memory(file.data, file.length, &rw, &rh, &inFile, 4),
                     imgseek_decoder_free);
  if (!rgba) return "colour: stb_image refuses a file the fast path decodes";
  if (rw != sink.width() || rh != sink.height()) return "colour: another size";
  // Four channels were requested above, so the file's own count has to be checked separately.
  if (inFile != sink.channelsInFile()) return "colour: another channel count";
  const auto* p = static_cast<const stbi_uc*>(rgba.get());
  for (std::size_t i = 0; i < pixels; ++i)
    for (int k = 0; k < 4; ++k)
      if (planes[k].data()[i] != p[4 * i + k])
        return k == 3 ? "colour: other alpha" : "colour: other pixels";
  return nullptr;
}

}  // namespace

FastDecodeCheck CompareFastWithStb(const unsigned char* data, std::int32_t length,
                                   std::int32_t threads) {
  FastDecodeCheck check;
  // Declared ahead of the file and the sinks, so it is destroyed after them.
  DecoderAllocationScope scope;
  GuardedFile file = GuardBeforeDecoding(data, length, 0);
  if (file.failure != DecodeFailure::None) return check;

  PixelSink gray(false, false, threads);
  const FastDecode grayResult = DecodeFast(file.format, file.data, file.length, gray);
  PixelSink colour(true, true, threads);
  const FastDecode colourResult = DecodeFast(file.format, file.data, file.length, colour);
  // Running out of memory says nothing about the pixels, so it is not reported as a difference.
  if (grayResult == FastDecode::OutOfMemory || colourResult == FastDecode::OutOfMemory)
    return check;
  // JPEG's grey road takes what its colour road leaves (RGB, luma sampled below chroma) and
  // the other way round; every other format takes both or neither.
  if (grayResult != colourResult && file.format != ImageFormat::Jpeg) {
    check.difference = "the grey and the colour entry take different roads";
    return check;
  }
  check.grayTaken = grayResult == FastDecode::Decoded;
  check.colourTaken = colourResult == FastDecode::Decoded;
  check.taken = check.grayTaken || check.colourTaken;
  if (grayResult == FastDecode::Decoded) check.difference = CompareGray(file, gray);
  // Runs only when grey found nothing, so an earlier message is kept.
  if (check.difference == nullptr && colourResult == FastDecode::Decoded)
    check.difference = CompareColour(file, colour);
  return check;
}

}  // namespace imgseek::fuzz
