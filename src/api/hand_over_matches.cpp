#include "api/hand_over_matches.h"

#include <limits>

#include "base/result_block.h"

namespace imgseek {

imgseek_match* AllocateMatches(std::size_t count) {
  // At most one hit per placement: below 2^27 entries, but 40 bytes each pass 2^32.
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(imgseek_match) ||
      count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return nullptr;
  return reinterpret_cast<imgseek_match*>(AllocateResultBlock(count * sizeof(imgseek_match)));
}

}  // namespace imgseek
