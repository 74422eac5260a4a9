// DecodeGray alone, the shortest road from fuzzed bytes to the decoder. Input: the image file.
#include "decode/decode_gray.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x7FFFFFFF) return 0;
  const imgseek::Image image = imgseek::DecodeGray(data, static_cast<std::int32_t>(size));
  if (!image) return 0;
  imgseek::fuzz::Require(image.width() >= 0 && image.height() >= 0);
  // Touch every pixel, so that a buffer shorter than claimed is caught.
  unsigned sum = 0;
  const std::size_t pixels = image.size();
  for (std::size_t i = 0; i < pixels; ++i) sum += image.data()[i];
  imgseek::fuzz::Require(sum <= 255 * pixels);
  return 0;
}
