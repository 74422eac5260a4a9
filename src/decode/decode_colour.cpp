#include "decode/decode_colour.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <memory>

#include "decode/decode_guards.h"
#include "decode/decoder_allocator.h"
#include "decode/formats/fast_decode.h"
#include "decode/split_channels.h"

namespace imgseek {
namespace {

// The decoder's buffer, released through the decoder's allocator on every path.
using DecoderBuffer = std::unique_ptr<void, void (*)(void*)>;

ColourDecodeOutcome Refused(DecodeFailure failure, const char* reason) {
  ColourDecodeOutcome outcome;
  outcome.failure = failure;
  outcome.reason = reason;
  return outcome;
}

// Interleaved samples of `channels` (1 to 4) -> planes; 16-bit samples keep their upper byte.
// A grey sample fills R, G and B; a missing alpha reads 255.
template <typename Sample>
void SplitSamples(const Sample* samples, int width, int height, int channels, unsigned shift,
                  bool withAlpha, ColourDecodeOutcome& out) {
  const int planes = withAlpha ? 4 : 3;
  for (int p = 0; p < planes; ++p) out.planes[p] = Image(width, height);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::uint8_t* r = out.planes[0].data();
  std::uint8_t* g = out.planes[1].data();
  std::uint8_t* b = out.planes[2].data();
  std::uint8_t* a = withAlpha ? out.planes[3].data() : nullptr;
  for (std::size_t i = 0; i < pixels; ++i) {
    const Sample* s = samples + i * static_cast<std::size_t>(channels);
    const bool colour = channels >= 3;
    r[i] = static_cast<std::uint8_t>(s[0] >> shift);
    g[i] = static_cast<std::uint8_t>(s[colour ? 1 : 0] >> shift);
    b[i] = static_cast<std::uint8_t>(s[colour ? 2 : 0] >> shift);
    if (a != nullptr)
      a[i] = channels == 2 || channels == 4 ? static_cast<std::uint8_t>(s[channels - 1] >> shift)
                                            : 255;
  }
  out.hasAlpha = channels == 2 || channels == 4;
}

}  // namespace

ColourDecodeOutcome DecodeColourWithin(const unsigned char* data, std::int32_t length,
                                       std::int64_t maxPixels, bool withAlpha,
                                       std::int32_t threads) {
  // Whatever a failing decode leaves allocated is released when the scope closes.
  DecoderAllocationScope scope;
  GuardedFile file = GuardBeforeDecoding(data, length, maxPixels);
  if (file.failure != DecodeFailure::None) return Refused(file.failure, file.reason);

  ColourDecodeOutcome outcome;
  PixelSink sink(true, withAlpha, threads);
  switch (DecodeFast(file.format, file.data, file.length, sink)) {
    case FastDecode::Decoded:
      for (int p = 0; p < 4; ++p) outcome.planes[p] = sink.TakePlane(p);
      outcome.hasAlpha = sink.channelsInFile() == 2 || sink.channelsInFile() == 4;
      if (withAlpha && !outcome.hasAlpha)
        std::fill_n(outcome.planes[3].data(), outcome.planes[3].size(), 255);
      return outcome;
    case FastDecode::OutOfMemory: return Refused(DecodeFailure::OutOfMemory, "");
    case FastDecode::NotTaken: break;
  }
  int width = 0, height = 0, channels = 0;
  if (file.format == ImageFormat::Pnm && stbi_is_16_bit_from_memory(file.data, file.length) != 0) {
    // stb_image converts 16-bit PNM samples as if they were bytes (CVE-2021-42716): read the
    // native channels at 16 bits and reduce them here.
    DecoderBuffer samples(
        stbi_load_16_from_memory(file.data, file.length, &width, &height, &channels, 0),
        imgseek_decoder_free);
    if (samples && channels >= 1 && channels <= 4) {
      SplitSamples(static_cast<const stbi_us*>(samples.get()), width, height, channels, 8,
                   withAlpha, outcome);
      return outcome;
    }
  } else {
    // Four channels: PIC's own layout (its conversion to fewer runs on a null buffer after a
    // failed read), and every other format's alpha in one request. The file's own channel
    // count says whether the alpha is real. A PNG comes in the channels its header gives
    // (stb_image widens them to four as SplitSamples does): deflate lets 1 kB hold 8 million
    // bilevel pixels, which four bytes a pixel beside the planes would take past 64 MB.
    const int request = file.format == ImageFormat::Png && file.channels >= 1 && file.channels <= 4
                            ? file.channels
                            : 4;
    int inFile = 0;
    DecoderBuffer rgba(
        stbi_load_from_memory(file.data, file.length, &width, &height, &inFile, request),
        imgseek_decoder_free);
    if (rgba) {
      if (request == 4) {
        // Four bytes a pixel: split on the team in one pass rather than on this thread (a 4K
        // JPEG's colour decode: 7.3 -> 3.6 ms over its grey decode). The bytes are stb_image's.
        const int planes = withAlpha ? 4 : 3;
        for (int p = 0; p < planes; ++p) outcome.planes[p] = Image(width, height);
        static constexpr int kOffsets[4] = {0, 1, 2, 3};
        SplitChannels(static_cast<const std::uint8_t*>(rgba.get()), width, height,
                      static_cast<std::ptrdiff_t>(width) * 4, 4, kOffsets, planes, outcome.planes,
                      threads);
      } else {
        SplitSamples(static_cast<const stbi_uc*>(rgba.get()), width, height, request, 0, withAlpha,
                     outcome);
      }
      outcome.hasAlpha = inFile == 2 || inFile == 4;
      if (withAlpha && !outcome.hasAlpha)
        std::fill_n(outcome.planes[3].data(), outcome.planes[3].size(), 255);
      return outcome;
    }
  }
  if (DecoderAllocationScope::Exhausted()) return Refused(DecodeFailure::OutOfMemory, "");
  return Refused(DecodeFailure::Undecodable, ReasonOr(stbi_failure_reason(), "corrupt image"));
}

}  // namespace imgseek
