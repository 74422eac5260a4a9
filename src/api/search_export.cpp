// imgseek_search and its options: the structured search. An exception firewall like the
// original exports: every failure leaves as a status, with the out-parameters null and 0.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "api/hand_over_matches.h"
#include "api/image_input.h"
#include "api/mode_search.h"
#include "api/score_range.h"
#include "api/search_info.h"
#include "api/sized_struct.h"
#include "imgseek.h"
#include "match/kernels/match_kernels.h"
#include "match/match_template.h"

namespace imgseek {
namespace {

using Options = imgseek_search_options;

constexpr FieldSpan kOptionFields[] = {
    IMGSEEK_FIELD(Options, threshold),     IMGSEEK_FIELD(Options, max_results),
    IMGSEEK_FIELD(Options, max_overlap),   IMGSEEK_FIELD(Options, region_x),
    IMGSEEK_FIELD(Options, region_y),      IMGSEEK_FIELD(Options, region_width),
    IMGSEEK_FIELD(Options, region_height), IMGSEEK_FIELD(Options, threads),
    IMGSEEK_FIELD(Options, max_pixels),    IMGSEEK_FIELD(Options, mode),
    IMGSEEK_FIELD(Options, mask_kind),     IMGSEEK_FIELD(Options, mask),
    IMGSEEK_FIELD(Options, scales),        IMGSEEK_FIELD(Options, scale_count),
};

Options Defaults() {
  Options o{};
  o.size = sizeof(Options);
  o.threshold = 0.9;
  o.max_results = 0;
  o.max_overlap = 0.5;
  o.region_x = o.region_y = o.region_width = o.region_height = 0;
  o.threads = 0;
  o.max_pixels = 0;
  o.mode = IMGSEEK_GRAY;
  o.mask_kind = IMGSEEK_MASK_NONE;
  o.mask = nullptr;
  o.scales = nullptr;
  o.scale_count = 0;
  return o;
}

bool Valid(const Options& o) {
  if (std::isnan(o.threshold)) return false;
  if (o.max_results < 0 || o.threads < 0 || o.max_pixels < 0) return false;
  if (!(o.max_overlap >= 0.0 && o.max_overlap <= 1.0)) return false;
  if (o.region_width < 0 || o.region_height < 0) return false;
  if (o.region_width != 0 && o.region_height <= 0) return false;
  return ValidModes(o);
}

std::int32_t Search(const imgseek_image& sourceImage, const imgseek_image& templImage,
                    const Options& o, imgseek_match** matches, std::int32_t* count,
                    imgseek_search_info* info) {
  if (!DefaultModes(o)) return SearchWithModes(sourceImage, templImage, o, matches, count, info);
  BestPlacement best;
  GrayInput source = ReadGray(sourceImage, ImageRole::Source, o.max_pixels, false, o.threads);
  if (source.status != IMGSEEK_OK) {
    WriteInfo(info, best, 0, 0, source.reason);
    return source.status;
  }
  Sizes sizes;
  sizes.sourceWidth = source.view.width, sizes.sourceHeight = source.view.height;
  GrayInput templ = ReadGray(templImage, ImageRole::Template, o.max_pixels, true, o.threads);
  if (templ.status != IMGSEEK_OK) {
    WriteInfo(info, best, 0, 0, templ.reason, sizes);
    return templ.status;
  }
  sizes.templateWidth = templ.view.width, sizes.templateHeight = templ.view.height;
  SearchRegion region;
  if (!ClipRegion(o, source.view.width, source.view.height, sizes, info, region))
    return IMGSEEK_INVALID_ARGUMENT;
  if (templ.view.width > region.width || templ.view.height > region.height) {
    WriteInfo(info, best, 0, 0, "", sizes);
    return IMGSEEK_TEMPLATE_LARGER;
  }
  // A template without pixels (a file may decode to none) scores nothing anywhere: a miss, as
  // in the search modes, not a failure.
  if (templ.view.width == 0 || templ.view.height == 0) {
    WriteInfo(info, best, 0, 0, "", sizes);
    return IMGSEEK_NOT_FOUND;
  }

  SearchSettings settings;
  settings.threshold = ScanThreshold(o.threshold);
  settings.maxOverlap = o.max_overlap;
  settings.threads = o.threads;
  settings.best = info != nullptr ? &best : nullptr;
  std::vector<MatchCandidate> survivors;
  const ImageView covered = source.view.Crop(region.x, region.y, region.width, region.height);
  if (!SearchPixels(covered, templ.view, settings, ActiveMatchKernels(), survivors))
    return IMGSEEK_OUT_OF_MEMORY;
  source.owned.reset();
  const std::int32_t w = templ.view.width, h = templ.view.height;
  return HandOverMatches(
      survivors.size(),
      [&](std::size_t i) {
        return imgseek_match{survivors[i].x, survivors[i].y, w, h, ReportedScore(survivors[i].score), 1.0};
      },
      region, o.max_results, best, sizes, matches, count, info);
}

}  // namespace
}  // namespace imgseek

extern "C" {

IMGSEEK_API void IMGSEEK_CALL imgseek_search_options_init(imgseek_search_options* options) {
  if (options != nullptr) *options = imgseek::Defaults();
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_search(const imgseek_image* source, const imgseek_image* templ,
                                                const imgseek_search_options* options,
                                                imgseek_match** matches, int32_t* count,
                                                imgseek_search_info* info) {
  if (matches != nullptr) *matches = nullptr;
  if (count != nullptr) *count = 0;
  if (info != nullptr && info->size == 0) return IMGSEEK_INVALID_ARGUMENT;
  // From here on every status leaves a defined info: no placement, no reason, no sizes.
  const imgseek::BestPlacement none;
  imgseek::WriteInfo(info, none, 0, 0, "");
  if (source == nullptr || templ == nullptr || matches == nullptr || count == nullptr) return IMGSEEK_INVALID_ARGUMENT;
  imgseek_search_options o = imgseek::Defaults();
  if (options != nullptr) {
    if (options->size == 0) return IMGSEEK_INVALID_ARGUMENT;
    imgseek::ReadSizedFields(options, options->size, &o, imgseek::kOptionFields);
  }
  if (!imgseek::Valid(o)) return IMGSEEK_INVALID_ARGUMENT;
  try {
    return imgseek::Search(*source, *templ, o, matches, count, info);
  } catch (...) {
    // Storage that could not be had; every block so far is released.
    imgseek::WriteInfo(info, none, 0, 0, "");
    return IMGSEEK_OUT_OF_MEMORY;
  }
}

}  // extern "C"
