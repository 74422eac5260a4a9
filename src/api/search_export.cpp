// imgseek_search and its options: the structured search. An exception firewall like the
// original exports: every failure leaves as a status, with the out-parameters null and 0.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "api/hand_over_matches.h"
#include "api/image_input.h"
#include "api/last_reason.h"
#include "api/mode_search.h"
#include "api/score_range.h"
#include "api/search_call.h"
#include "api/search_info.h"
#include "api/search_options.h"
#include "api/search_over_source.h"
#include "imgseek.h"
#include "match/kernels/match_kernels.h"
#include "match/match_template.h"

namespace imgseek {
namespace {

using Options = imgseek_search_options;

std::int32_t Search(const imgseek_image& sourceImage, const imgseek_image& templImage,
                    const Options& o, imgseek_match** matches, std::int32_t* count,
                    imgseek_search_info* info) {
  // Options with any mode set leave here with both images still unread, so everything below deals
  // with the plain grey search only.
  if (!DefaultModes(o)) return SearchWithModes(sourceImage, templImage, o, matches, count, info);
  // A colour source is reduced band by band inside the scan that reads it: no pass of its own
  // that the team would have to finish before the scan starts.
  GrayInput source = ReadGray(sourceImage, ImageRole::Source, o.max_pixels, false, o.threads, true);
  // No size is known yet, so the info shows sizes of 0, a best score of NaN and a best position of
  // -1,-1, along with the reader's reason.
  if (source.status != IMGSEEK_OK) {
    WriteInfo(info, BestPlacement{}, 0, 0, source.reason);
    return source.status;
  }
  // `source` keeps ownership of the pending rows and only lends a raw pointer, so it has to stay
  // alive until this call returns.
  return SearchGrayOver(source.view, templImage, o, matches, count, info,
                        PendingRows{source.pending.get(), 0});
}

}  // namespace

std::int32_t SearchGrayOver(const ImageView& source, const imgseek_image& templImage,
                            const Options& o, imgseek_match** matches, std::int32_t* count,
                            imgseek_search_info* info, PendingRows rows) {
  BestPlacement best;
  Sizes sizes;
  sizes.sourceWidth = source.width, sizes.sourceHeight = source.height;
  GrayInput templ = ReadGray(templImage, ImageRole::Template, o.max_pixels, true, o.threads);
  if (templ.status != IMGSEEK_OK) {
    WriteInfo(info, best, 0, 0, templ.reason, sizes);
    return templ.status;
  }
  sizes.templateWidth = templ.view.width, sizes.templateHeight = templ.view.height;
  SearchRegion region;
  // ClipRegion has already written the info and the thread's reason, so only the status is left to
  // return.
  if (!ClipRegion(o, source.width, source.height, sizes, info, region))
    return IMGSEEK_INVALID_ARGUMENT;
  // A template of exactly the region's size passes, since it still has one placement. For a region
  // of 100 x 50, a template of 100 x 50 is searched and one of 100 x 51 is refused.
  if (templ.view.width > region.width || templ.view.height > region.height) {
    WriteInfo(info, best, 0, 0, "", sizes);
    return RefuseLarger(o, region, sizes, 0);
  }
  SearchSettings settings;
  // The threshold goes through ScanThreshold on its way in and each score through ReportedScore on
  // its way out; a change to one scale has to be matched in the other.
  settings.threshold = ScanThreshold(o.threshold);
  settings.maxOverlap = o.max_overlap;
  settings.threads = o.threads;
  // The best placement is asked for only when the caller wants the info; otherwise `best` stays as
  // constructed.
  settings.best = info != nullptr ? &best : nullptr;
  // Row 0 of the cropped view below is row region.y of the source, so the pending rows have to
  // start there too. With region.y at 200, the scan's row 5 is source row 205.
  settings.sourceRows = rows.From(region.y);
  std::vector<MatchCandidate> survivors;
  const ImageView covered = source.Crop(region.x, region.y, region.width, region.height);
  if (!SearchPixels(covered, templ.view, settings, ActiveMatchKernels(), survivors))
    return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out during the search");
  const std::int32_t w = templ.view.width, h = templ.view.height;
  return HandOverMatches(
      survivors.size(),
      [&](std::size_t i) {
        // x and y still count from the region's corner, which is why the region is handed over
        // with them. The last field, the scale, is 1.0 because the template is searched at its own
        // size.
        return imgseek_match{
            survivors[i].x, survivors[i].y, w, h, ReportedScore(survivors[i].score), 1.0};
      },
      region, o.max_results, best, sizes, matches, count, info);
}

}  // namespace imgseek

extern "C" {

IMGSEEK_API void IMGSEEK_CALL imgseek_search_options_init(imgseek_search_options* options) {
  if (options != nullptr) *options = imgseek::DefaultSearchOptions();
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_search(const imgseek_image* source,
                                                const imgseek_image* templ,
                                                const imgseek_search_options* options,
                                                imgseek_match** matches, int32_t* count,
                                                imgseek_search_info* info) {
  // The lambda dereferences both images, so it may run only once they are known not to be null. It
  // works from `o`, the options as read and checked, not from the caller's struct.
  return imgseek::RunSearchCall(source, templ, options, matches, count, info,
                                [&](const imgseek_search_options& o) {
                                  return imgseek::Search(*source, *templ, o, matches, count, info);
                                });
}

}  // extern "C"
