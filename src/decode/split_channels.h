// Interleaved pixels (3 or 4 bytes each) into separate planes, all planes in one pass over the
// rows, the rows shared by the team: a colour search reads its source this way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"

namespace imgseek {

// planes[k] (each already width x height) receives byte offsets[k] of every pixel, for k < count
// (at most 4). bytesPerPixel is 3 or 4. Allocates nothing and throws nothing.
void SplitChannels(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, int bytesPerPixel, const int* offsets, int count,
                   Image* planes, std::int32_t threads);

}  // namespace imgseek
