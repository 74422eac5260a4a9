#include "decode/psd_matte_gray.h"

#include <stb/stb_image.h>

#include <memory>
#include <new>
#include <vector>

#include "decode/decoder_allocator.h"
#include "decode/encoded_bytes.h"
#include "decode/native_channel_gray.h"
#include "decode/psd_sections.h"

namespace imgseek {
namespace {

using DecoderBuffer = std::unique_ptr<void, void (*)(void*)>;

// The file with its channel count set to 3 and, when its rows are PackBits-compressed, the row
// lengths of the channels from the fourth on dropped from the length table: the decoder skips
// the table by the declared count and then reads the channels one after another, so it reads
// the first three channels as before and leaves the rest unread. False when the sections run
// past the end (the payload check has refused such a file already).
bool CopyWithThreeChannels(const unsigned char* data, std::int32_t length,
                           std::vector<unsigned char>& copy) {
  EncodedBytes in(data, length);
  in.pos = 12;
  const std::int64_t channels = in.Get16Be();
  const std::int64_t height = in.Get32Be();
  std::int64_t offset = 0;
  if (!FindPsdImageData(data, length, offset)) return false;
  in.pos = offset;
  const unsigned compression = in.Get16Be();
  offset += 2;
  copy.assign(data, data + length);
  copy[12] = 0, copy[13] = 3;
  if (compression == 1) {
    const std::int64_t keep = offset + 2 * 3 * height, end = offset + 2 * channels * height;
    if (end > length) return false;
    copy.erase(copy.begin() + keep, copy.begin() + end);
  }
  return true;
}

}  // namespace

bool PsdHasAlphaMatte(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  in.pos = 12;
  return in.Get16Be() >= 4;
}

std::uint8_t TakeOutPsdMatte(unsigned colour, unsigned alpha) {
  if (alpha == 0 || alpha == 255) return static_cast<std::uint8_t>(colour);
  const float a = static_cast<float>(alpha) / 255.0f;
  const float ra = 1.0f / a;
  const float inverse = 255.0f * (1.0f - ra);
  // In [-64,770, 255]: the 32-bit truncation is defined, and so is keeping its low byte.
  const float taken = static_cast<float>(colour) * ra + inverse;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(taken)));
}

Image DecodePsdMatteGray(const unsigned char* data, std::int32_t length) {
  std::vector<unsigned char> threeChannels;
  try {
    if (!CopyWithThreeChannels(data, length, threeChannels)) return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  int width = 0, height = 0, channels = 0, alphaWidth = 0, alphaHeight = 0;
  DecoderBuffer colours(
      stbi_load_from_memory(threeChannels.data(), static_cast<int>(threeChannels.size()), &width,
                            &height, &channels, 4),
      imgseek_decoder_free);
  if (!colours) return {};
  // The file itself: its alpha is the fourth byte of each pixel (the matte changes colours only).
  DecoderBuffer alpha(stbi_load_from_memory(data, length, &alphaWidth, &alphaHeight, &channels, 4),
                      imgseek_decoder_free);
  if (!alpha || alphaWidth != width || alphaHeight != height) return {};
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // From the decoder's allocator, like every decoded image, and handed over to the caller.
  auto* out = static_cast<std::uint8_t*>(imgseek_decoder_malloc(pixels));
  if (out == nullptr) return {};
  DecoderAllocationScope::Keep(out);
  Image image = Image::Adopt(out, width, height);
  const auto* c = static_cast<const std::uint8_t*>(colours.get());
  const auto* a = static_cast<const std::uint8_t*>(alpha.get());
  for (std::size_t i = 0; i < pixels; ++i, c += 4) {
    const unsigned opacity = a[4 * i + 3];
    out[i] = static_cast<std::uint8_t>(LumaOf(TakeOutPsdMatte(c[0], opacity),
                                              TakeOutPsdMatte(c[1], opacity),
                                              TakeOutPsdMatte(c[2], opacity)));
  }
  return image;
}

}  // namespace imgseek
