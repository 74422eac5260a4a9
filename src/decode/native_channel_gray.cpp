#include "decode/native_channel_gray.h"

#include <stb/stb_image.h>

#include "decode/decoder_allocator.h"

namespace imgseek {
namespace {

// The decoder's buffer, released through the decoder's allocator on every path.
using DecoderBuffer = std::unique_ptr<void, void (*)(void*)>;

template <typename Sample>
Image ReduceToGray(const Sample* samples, int width, int height, int channels, unsigned shift) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // From the decoder's allocator, so that a test's allocation failures reach it too; handed
  // over to the caller, who releases it with free.
  auto* out = static_cast<std::uint8_t*>(imgseek_decoder_malloc(pixels));
  if (out == nullptr) return {};
  DecoderAllocationScope::Keep(out);
  Image image = Image::Adopt(out, width, height);
  for (std::size_t i = 0; i < pixels; ++i) {
    const Sample* p = samples + i * static_cast<std::size_t>(channels);
    const unsigned grey = channels >= 3 ? LumaOf(p[0], p[1], p[2]) : p[0];
    out[i] = static_cast<std::uint8_t>(grey >> shift);
  }
  return image;
}

}  // namespace

Image DecodePicGray(const unsigned char* data, std::int32_t length) {
  int width = 0, height = 0, channelsInFile = 0;
  // Asking for 4 channels, the decoder's own layout for PIC, makes its final conversion return
  // the buffer as it is, and a null one after a failed read. Asking for 0 would still convert
  // to the file's 3 channels and read the null buffer.
  DecoderBuffer rgba(stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 4),
                     imgseek_decoder_free);
  if (!rgba) return {};
  return ReduceToGray(static_cast<const unsigned char*>(rgba.get()), width, height, 4, 0);
}

Image DecodePnm16Gray(const unsigned char* data, std::int32_t length) {
  int width = 0, height = 0, channels = 0;
  DecoderBuffer samples(stbi_load_16_from_memory(data, length, &width, &height, &channels, 0),
                        imgseek_decoder_free);
  if (!samples || channels < 1 || channels > 4) return {};
  return ReduceToGray(static_cast<const stbi_us*>(samples.get()), width, height, channels, 8);
}

}  // namespace imgseek
