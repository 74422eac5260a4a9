// What the grey search and the search with modes share: the region, the info written back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "api/last_reason.h"
#include "api/score_range.h"
#include "imgseek.h"
#include "match/core/best_placement.h"

namespace imgseek {

// The sizes of the images once they are read, for the caller's messages.
struct Sizes {
  std::int32_t sourceWidth = 0, sourceHeight = 0, templateWidth = 0, templateHeight = 0;
};

inline void WriteInfo(imgseek_search_info* info, const BestPlacement& best, std::int32_t dx,
                      std::int32_t dy, const char* reason, const Sizes& sizes = {}) {
  if (info == nullptr) return;
  imgseek_search_info out{};
  out.source_width = sizes.sourceWidth, out.source_height = sizes.sourceHeight;
  out.template_width = sizes.templateWidth, out.template_height = sizes.templateHeight;
  out.size = info->size;
  out.best_score =
      best.any ? ReportedScore(best.best.score) : std::numeric_limits<double>::quiet_NaN();
  out.best_x = best.any ? best.best.x + dx : -1;
  out.best_y = best.any ? best.best.y + dy : -1;
  std::strncpy(out.reason, reason, sizeof out.reason - 1);
  // Only as many bytes as the caller's struct holds.
  std::memcpy(info, &out, std::min<std::size_t>(info->size, sizeof out));
}

// The rectangle of the source that a search covers.
struct SearchRegion {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// The options' region clipped to a source of W x H. False when nothing of it is left, with the
// info written (the sizes, no placement) for the INVALID_ARGUMENT that follows.
inline bool ClipRegion(const imgseek_search_options& o, std::int32_t W, std::int32_t H,
                       const Sizes& sizes, imgseek_search_info* info, SearchRegion& region) {
  if (o.region_width == 0) {
    region = {0, 0, W, H};
    return true;
  }
  const std::int64_t x0 = std::max<std::int64_t>(o.region_x, 0),
                     y0 = std::max<std::int64_t>(o.region_y, 0);
  const std::int64_t x1 =
      std::min<std::int64_t>(static_cast<std::int64_t>(o.region_x) + o.region_width, W);
  const std::int64_t y1 =
      std::min<std::int64_t>(static_cast<std::int64_t>(o.region_y) + o.region_height, H);
  if (x1 <= x0 || y1 <= y0) {
    WriteInfo(info, BestPlacement{}, 0, 0, "", sizes);
    Refuse(IMGSEEK_INVALID_ARGUMENT, "region %d,%d %d x %d lies outside the source (%d x %d)",
           static_cast<int>(o.region_x), static_cast<int>(o.region_y),
           static_cast<int>(o.region_width), static_cast<int>(o.region_height), static_cast<int>(W),
           static_cast<int>(H));
    return false;
  }
  region = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
  return true;
}

// TEMPLATE_LARGER with its reason: the region (as the caller gave it, and what is left of it
// inside the source when that is less) or the whole source, against the template's size;
// `scaleCount` above 0 says that no scale fitted.
inline std::int32_t RefuseLarger(const imgseek_search_options& o, const SearchRegion& region,
                                 const Sizes& sizes, std::int32_t scaleCount) {
  char area[96];
  if (o.region_width == 0)
    std::snprintf(area, sizeof area, "the source (%d x %d)", static_cast<int>(region.width),
                  static_cast<int>(region.height));
  else if (region.x == o.region_x && region.y == o.region_y && region.width == o.region_width &&
           region.height == o.region_height)
    std::snprintf(area, sizeof area, "region %d,%d %d x %d", static_cast<int>(o.region_x),
                  static_cast<int>(o.region_y), static_cast<int>(o.region_width),
                  static_cast<int>(o.region_height));
  else
    std::snprintf(area, sizeof area, "region %d,%d %d x %d (%d x %d inside the source)",
                  static_cast<int>(o.region_x), static_cast<int>(o.region_y),
                  static_cast<int>(o.region_width), static_cast<int>(o.region_height),
                  static_cast<int>(region.width), static_cast<int>(region.height));
  if (scaleCount > 0)
    return Refuse(IMGSEEK_TEMPLATE_LARGER,
                  "%s is smaller than the template (%d x %d) at each of its %d scales", area,
                  static_cast<int>(sizes.templateWidth), static_cast<int>(sizes.templateHeight),
                  static_cast<int>(scaleCount));
  return Refuse(IMGSEEK_TEMPLATE_LARGER, "%s is smaller than the template (%d x %d)", area,
                static_cast<int>(sizes.templateWidth), static_cast<int>(sizes.templateHeight));
}

}  // namespace imgseek
