/*
 * Answers a template search in colour, under a mask or at several scales. SearchWithModes reads
 * the source into planes and passes them to SearchModesOver, which reads the template and the
 * mask, clips the region, runs SearchModes and hands the survivors over as the result. The options
 * must have passed CheckModes first, because the mask pointer is dereferenced here without another
 * check.
 */
#include "api/mode_search.h"

#include <cmath>
#include <vector>

#include "api/hand_over_matches.h"
#include "api/last_reason.h"
#include "api/plane_input.h"
#include "api/score_range.h"
#include "api/search_info.h"
#include "api/search_over_source.h"
#include "match/kernels/match_kernels.h"
#include "match/search_modes.h"

namespace imgseek {

bool DefaultModes(const imgseek_search_options& o) {
  return o.mode == IMGSEEK_GRAY && o.mask_kind == IMGSEEK_MASK_NONE && o.scales == nullptr;
}

// The first failing check sets the reason. The count's sign and its agreement with the pointer are
// settled before the loop, so the loop never reads a null list.
std::int32_t CheckModes(const imgseek_search_options& o) {
  constexpr std::int32_t bad = IMGSEEK_INVALID_ARGUMENT;
  if (o.mode != IMGSEEK_GRAY && o.mode != IMGSEEK_COLOR)
    return Refuse(bad, "mode %d is neither IMGSEEK_GRAY (0) nor IMGSEEK_COLOR (1)",
                  static_cast<int>(o.mode));
  if (o.mask_kind != IMGSEEK_MASK_NONE && o.mask_kind != IMGSEEK_MASK_ALPHA &&
      o.mask_kind != IMGSEEK_MASK_IMAGE)
    return Refuse(bad, "mask_kind %d is not IMGSEEK_MASK_NONE (0), ALPHA (1) or IMAGE (2)",
                  static_cast<int>(o.mask_kind));
  if (o.mask_kind == IMGSEEK_MASK_IMAGE && o.mask == nullptr)
    return Refuse(bad, "mask is a null pointer under IMGSEEK_MASK_IMAGE");
  if (o.scale_count < 0)
    return Refuse(bad, "scale_count %d is negative", static_cast<int>(o.scale_count));
  if (o.scales == nullptr && o.scale_count != 0)
    return Refuse(bad, "scales is a null pointer with scale_count %d",
                  static_cast<int>(o.scale_count));
  if (o.scales != nullptr && o.scale_count == 0)
    return Refuse(bad, "scales is given with scale_count 0");
  for (std::int32_t i = 0; i < o.scale_count; ++i)
    if (!(o.scales[i] >= 0.1 && o.scales[i] <= 10.0))  // NaN fails both
      return Refuse(bad, "scale %g is outside [0.1, 10]", o.scales[i]);
  return IMGSEEK_OK;
}

std::int32_t SearchWithModes(const imgseek_image& sourceImage, const imgseek_image& templImage,
                             const imgseek_search_options& o, imgseek_match** matches,
                             std::int32_t* count, imgseek_search_info* info) {
  const bool colour = o.mode == IMGSEEK_COLOR;
  // No alpha is asked of the source, since a mask comes from the template or from its own image.
  // `source` owns any split or decoded pixels, so it has to live until SearchModesOver returns.
  PlaneInput source =
      ReadPlanes(sourceImage, ImageRole::Source, o.max_pixels, colour, false, o.threads);
  if (source.status != IMGSEEK_OK) {
    WriteInfo(info, BestPlacement{}, 0, 0, source.reason);
    return source.status;
  }
  return SearchModesOver(source.planes, source.channels, templImage, o, matches, count, info);
}

// Expects `channels` source planes of equal size, read in the colour mode that `o.mode` names. The
// template is read by that same mode, so both sides then have one grey plane or three colour
// planes.
std::int32_t SearchModesOver(const ImageView* sourcePlanes, std::int32_t channels,
                             const imgseek_image& templImage, const imgseek_search_options& o,
                             imgseek_match** matches, std::int32_t* count,
                             imgseek_search_info* info) {
  BestPlacement best;
  const bool colour = o.mode == IMGSEEK_COLOR, alphaMask = o.mask_kind == IMGSEEK_MASK_ALPHA;
  Sizes sizes;
  sizes.sourceWidth = sourcePlanes[0].width, sizes.sourceHeight = sourcePlanes[0].height;
  PlaneInput templ =
      ReadPlanes(templImage, ImageRole::Template, o.max_pixels, colour, alphaMask, o.threads);
  if (templ.status != IMGSEEK_OK) {
    WriteInfo(info, best, 0, 0, templ.reason, sizes);
    return templ.status;
  }
  const std::int32_t w = templ.planes[0].width, h = templ.planes[0].height;
  sizes.templateWidth = w, sizes.templateHeight = h;

  ModeTemplateInput input;
  input.channels = templ.channels;
  for (std::int32_t c = 0; c < templ.channels; ++c) input.planes[c] = templ.planes[c];
  GrayInput maskImage;
  if (alphaMask) {
    // A null view means ReadPlanes found no alpha, as with an RGB24 template. The info gets an
    // empty reason because Refuse sets the text just after, and RunSearchCall copies it in.
    if (templ.alpha.pixels == nullptr) {
      WriteInfo(info, best, 0, 0, "", sizes);
      return Refuse(IMGSEEK_INVALID_ARGUMENT,
                    "the template has no alpha channel for IMGSEEK_MASK_ALPHA");
    }
    // Alpha takes part from 128 up: as a mask, 0 below and 1 from there.
    Image& alpha = templ.owned[3];
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha.data()[i] = alpha.data()[i] >= 128 ? 1 : 0;
    input.mask = templ.alpha;
  } else if (o.mask_kind == IMGSEEK_MASK_IMAGE) {
    // Format and size are settled before any mask pixel is read, since ReadGray itself would also
    // take a colour or encoded image.
    if (o.mask->format != IMGSEEK_GRAY8 || o.mask->width != w || o.mask->height != h) {
      WriteInfo(info, best, 0, 0, "", sizes);
      if (o.mask->format != IMGSEEK_GRAY8)
        return Refuse(IMGSEEK_INVALID_ARGUMENT, "mask format %d is not IMGSEEK_GRAY8 (1)",
                      static_cast<int>(o.mask->format));
      return Refuse(IMGSEEK_INVALID_ARGUMENT, "mask is %d x %d, the template %d x %d",
                    static_cast<int>(o.mask->width), static_cast<int>(o.mask->height),
                    static_cast<int>(w), static_cast<int>(h));
    }
    maskImage = ReadGray(*o.mask, ImageRole::Mask, 0, false, o.threads);
    // ReadGray would report a mask with the template's statuses, so everything but OUT_OF_MEMORY
    // is turned into INVALID_ARGUMENT.
    if (maskImage.status != IMGSEEK_OK) {
      WriteInfo(info, best, 0, 0, "", sizes);
      // The reason is ReadGray's, which names the mask.
      return maskImage.status == IMGSEEK_OUT_OF_MEMORY ? IMGSEEK_OUT_OF_MEMORY
                                                       : IMGSEEK_INVALID_ARGUMENT;
    }
    input.mask = maskImage.view;
  }
  // A mask of nothing but zeros leaves no pixel to compare. Rows go through Row(y) because a
  // caller's mask may have a stride other than w.
  if (input.mask.pixels != nullptr) {
    bool any = false;
    for (std::int32_t y = 0; y < h && !any; ++y)
      for (std::int32_t x = 0; x < w && !any; ++x) any = input.mask.Row(y)[x] != 0;
    if (!any) {
      WriteInfo(info, best, 0, 0, "", sizes);
      return Refuse(IMGSEEK_INVALID_ARGUMENT, "no pixel of the %s takes part",
                    alphaMask ? "alpha mask" : "mask");
    }
  }

  SearchRegion region;
  if (!ClipRegion(o, sourcePlanes[0].width, sourcePlanes[0].height, sizes, info, region))
    return IMGSEEK_INVALID_ARGUMENT;
  ImageView planes[kMaxChannels];
  // SearchModes sees only the cropped views, so its placements count from the region's corner;
  // HandOverMatches is given the region with them.
  for (std::int32_t c = 0; c < channels; ++c)
    planes[c] = sourcePlanes[c].Crop(region.x, region.y, region.width, region.height);

  ModeSearchSettings settings;
  // The scan compares unclamped scores, so the threshold is adapted to agree with the clamping of
  // the reported ones: -1 becomes -2, while 0.9 stays 0.9.
  settings.threshold = ScanThreshold(o.threshold);
  settings.maxOverlap = o.max_overlap;
  settings.threads = o.threads;
  settings.best = info != nullptr ? &best : nullptr;
  settings.scales = o.scales;
  settings.scaleCount = o.scale_count;
  std::vector<ScaledCandidate> survivors;
  switch (SearchModes(planes, input, settings, ActiveMatchKernels(), survivors)) {
    case ModeSearchOutcome::Searched: break;
    case ModeSearchOutcome::NoScaleFits:
      WriteInfo(info, best, 0, 0, "", sizes);
      return RefuseLarger(o, region, sizes, o.scale_count);
    case ModeSearchOutcome::OutOfMemory:
      // An empty placement is written instead of `best`, which an interrupted search may have
      // filled in part.
      WriteInfo(info, BestPlacement{}, 0, 0, "", sizes);
      return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out during the search");
  }
  return HandOverMatches(
      survivors.size(),
      [&](std::size_t i) {
        // Size and scale come from the hit, not the template, because hits may stem from different
        // scales. A computed score of 1.0000000000000002 goes out as 1.
        const ScaledCandidate& m = survivors[i];
        return imgseek_match{m.x, m.y, m.width, m.height, ReportedScore(m.score), m.scale};
      },
      region, o.max_results, best, sizes, matches, count, info);
}

}  // namespace imgseek
