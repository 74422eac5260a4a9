#include "decode/decode_gray.h"

#include <stb/stb_image.h>

namespace imgseek {

DecodedImage DecodeGray(const unsigned char* data, std::int32_t length) {
  DecodedImage image;
  int width = 0, height = 0, channelsInFile = 0;
  image.pixels.reset(stbi_load_from_memory(data, length, &width, &height, &channelsInFile, 1));
  if (image.pixels) {
    image.width = width;
    image.height = height;
  }
  return image;
}

}  // namespace imgseek
