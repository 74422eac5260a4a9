// Thinning to the maxima across each edge, and the double threshold.
#pragma once

#include <cstdint>

namespace imgseek {

// For each interior pixel (1 <= x <= W-2, 1 <= y <= H-2) with magnitude m: skipped when
// low > m; otherwise it survives when m >= both neighbours along its gradient (ChooseSector),
// and becomes EdgeStrong when m > high, else EdgeWeak. Other entries of `classes` (W x H, all
// EdgeNone on entry) are not written. One parallel region, rows claimed one at a time.
void SuppressNonMaxima(const std::int16_t* gx, const std::int16_t* gy, const float* magnitude,
                       std::int32_t width, std::int32_t height, double low, double high,
                       std::uint8_t* classes);

}  // namespace imgseek
