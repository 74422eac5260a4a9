// The end of a search that ran, shared by the grey search and the search with modes: the info
// written back, the first max_results hits, and the result block that carries them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/last_reason.h"
#include "api/search_info.h"
#include "imgseek.h"
#include "match/core/best_placement.h"

namespace imgseek {

// A result block of `count` entries (1 or more); null when the count cannot be one (a size past
// the address space or an int32_t) or the block cannot be had.
imgseek_match* AllocateMatches(std::size_t count);

// Writes the info (the best placement moved from the region to the source), keeps the first
// `maxResults` hits (0: all) and hands them over in the source's pixels: IMGSEEK_OK, NOT_FOUND
// when there are none, OUT_OF_MEMORY when the block cannot be had (matches and count untouched
// then). hitAt(i) is hit i in the region's pixels, best first.
template <class HitAt>
std::int32_t HandOverMatches(std::size_t found, HitAt hitAt, const SearchRegion& region,
                             std::int32_t maxResults, const BestPlacement& best, const Sizes& sizes,
                             imgseek_match** matches, std::int32_t* count,
                             imgseek_search_info* info) {
  WriteInfo(info, best, region.x, region.y, "", sizes);
  if (maxResults > 0 && found > static_cast<std::size_t>(maxResults))
    found = static_cast<std::size_t>(maxResults);
  if (found == 0) return IMGSEEK_NOT_FOUND;
  imgseek_match* block = AllocateMatches(found);
  if (block == nullptr)
    return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out for the %llu matches",
                  static_cast<unsigned long long>(found));
  for (std::size_t i = 0; i < found; ++i) {
    block[i] = hitAt(i);
    block[i].x += region.x, block[i].y += region.y;
  }
  *matches = block;
  *count = static_cast<std::int32_t>(found);
  return IMGSEEK_OK;
}

}  // namespace imgseek
