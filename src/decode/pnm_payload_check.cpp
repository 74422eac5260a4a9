#include "decode/payload_checks.h"

namespace imgseek {

bool PnmCanHoldPixels(std::int32_t length, std::int64_t width, std::int64_t height, int channels,
                      bool sixteenBit) {
  return width * height * channels * (sixteenBit ? 2 : 1) <= length;
}

}  // namespace imgseek
