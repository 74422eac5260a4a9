/*
 * Answers one search from a source that is already prepared: the call's pixel budget is checked
 * first, then default modes go straight to the grey search, and other modes first fetch the planes
 * they need.
 */
#include "api/source_search.h"

#include "api/mode_search.h"
#include "api/search_info.h"
#include "api/search_over_source.h"
#include "decode/decode_limits.h"

namespace imgseek {

std::int32_t SearchPrepared(PreparedSource& source, const imgseek_image& templ,
                            const imgseek_search_options& o, imgseek_match** matches,
                            std::int32_t* count, imgseek_search_info* info) {
  // imgseek_search measures the source against each call's budget before it reads it.
  const ImageView& gray = source.Gray();
  if (const std::int32_t budget = source.CheckBudget(o.max_pixels); budget != IMGSEEK_OK) {
    WriteInfo(info, BestPlacement{}, 0, 0, "");
    return budget;
  }
  if (DefaultModes(o)) return SearchGrayOver(gray, templ, o, matches, count, info);
  // Colour planes are requested for IMGSEEK_COLOR alone; the other modes that get here pass false.
  const SourcePlanes planes = source.Planes(o.mode == IMGSEEK_COLOR);
  if (planes.status != IMGSEEK_OK) {
    // A budget refusal writes an empty reason, while this one passes on the reason that came with
    // the planes.
    WriteInfo(info, BestPlacement{}, 0, 0, planes.reason);
    return planes.status;
  }
  return SearchModesOver(planes.planes, planes.channels, templ, o, matches, count, info);
}

}  // namespace imgseek
