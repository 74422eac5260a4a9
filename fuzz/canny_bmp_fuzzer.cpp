// GetCannyBmp on fuzzed images. Input: two 16-bit (little-endian) thresholds, then the image file.
#include <cstring>

#include "fuzz_input.h"
#include "imgseek.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using imgseek::fuzz::Require;
  imgseek::fuzz::FuzzInput in{data, size};
  const double threshold1 = imgseek::fuzz::GradientThreshold(in.Uint16());
  const double threshold2 = imgseek::fuzz::GradientThreshold(in.Uint16());
  std::int32_t outLength = -1;
  unsigned char* file =
      GetCannyBmp(in.data, static_cast<std::int32_t>(in.size), threshold1, threshold2, &outLength);
  if (file == nullptr) {
    Require(outLength == 0);
    return 0;
  }
  // A grey BMP: signature, then its own length at offset 2.
  Require(outLength >= 54 + 1024 && file[0] == 'B' && file[1] == 'M');
  std::uint32_t stored = 0;
  std::memcpy(&stored, file + 2, 4);
  Require(stored == static_cast<std::uint32_t>(outLength));
  FreeMemory(file);
  return 0;
}
