#include "decode/payload_checks.h"

namespace imgseek {

bool PnmCanHoldPixels(std::int32_t length, std::int64_t width, std::int64_t height, int channels,
                      bool sixteenBit) {
  // The shortest header is 8 bytes: "P5", three numbers of one digit, a character after each.
  constexpr std::int64_t kShortestHeader = 8;
  return kShortestHeader + width * height * channels * (sixteenBit ? 2 : 1) <= length;
}

}  // namespace imgseek
