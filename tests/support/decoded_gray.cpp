/*
 * Decodes a file's bytes with DecodeGray or with stb_image alone and copies the pixels into a
 * vector, which outlives the decoder's own buffer.
 */
#include "support/decoded_gray.h"

#include <stb/stb_image.h>

#include "decode/decode_gray.h"

namespace imgseek::test {

std::vector<std::uint8_t> DecodedGray(const Bytes& file, int& width, int& height) {
  const Image image = DecodeGray(file.data(), static_cast<std::int32_t>(file.size()));
  if (!image) return {};
  width = image.width();
  height = image.height();
  return std::vector<std::uint8_t>(image.data(), image.data() + image.size());
}

std::vector<std::uint8_t> DecodedGray(const Bytes& file) {
  int width = 0, height = 0;
  return DecodedGray(file, width, height);
}

std::vector<std::uint8_t> BareDecodedGray(const Bytes& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* p =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 1);
  if (p == nullptr) return {};
  // One channel was requested, so the block holds w * h bytes whatever channel count n reports.
  std::vector<std::uint8_t> pixels(p, p + w * h);
  stbi_image_free(p);
  return pixels;
}

}  // namespace imgseek::test
