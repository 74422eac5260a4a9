// Classes of the edge class map: one byte a pixel, indexed like the image.
#pragma once

#include <cstdint>

namespace imgseek {

enum EdgeClass : std::uint8_t {
  EdgeNone = 0,    // not a candidate
  EdgeWeak = 1,    // maximum across the edge with low <= magnitude <= high
  EdgeStrong = 2,  // maximum across the edge with magnitude > high
};

}  // namespace imgseek
