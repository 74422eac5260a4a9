#include "api/source_many.h"

#include <algorithm>
#include <new>
#include <vector>

#include "api/hand_over_matches.h"
#include "api/image_input.h"
#include "api/last_reason.h"
#include "api/mode_search.h"
#include "api/score_range.h"
#include "api/search_info.h"
#include "api/source_search.h"
#include "base/parallel_for.h"
#include "base/result_block.h"
#include "base/thread_team.h"
#include "decode/decode_limits.h"
#include "match/kernels/match_kernels.h"
#include "match/search_pixels_many.h"

namespace imgseek {
namespace {

// A source of at most 256 x 256 pixels: its searches are searched side by side.
constexpr std::int64_t kSideBySidePixels = 256 * 256;

struct OneAnswer {
  std::int32_t status = IMGSEEK_OK;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
};

// Every template's block is released on every path, an exception's too.
struct Answers {
  explicit Answers(std::size_t n) : each(n) {}
  ~Answers() {
    for (OneAnswer& a : each) ReleaseResultBlock(a.matches);
  }
  std::vector<OneAnswer> each;
};

void SearchOne(PreparedSource& source, const imgseek_image& templ, const imgseek_search_options& o,
               OneAnswer& a) {
  try {
    a.status = SearchPrepared(source, templ, o, &a.matches, &a.count, nullptr);
  } catch (...) {
    a.status = IMGSEEK_OUT_OF_MEMORY;
  }
}

// The searches with modes one by one (each as imgseek_source_search).
// Templates run side by side, each on one thread, only on a small source: there one search
// takes about as long as starting and joining the team. On a large one each search has the
// whole team, one after another: a 24 x 24 template's search of a 1080p source shares out
// evenly over 15 threads (0.7 ms), while 20 one-thread searches over 15 threads take two
// rounds of 11 ms each.
void SearchModesMany(PreparedSource& source, const imgseek_image* templates,
                     std::int32_t templateCount, const imgseek_search_options& o,
                     std::vector<OneAnswer>& answers) {
  const std::int32_t team = TeamSize(o.threads);
  const ImageView& gray = source.Gray();
  const bool sideBySide = static_cast<std::int64_t>(gray.width) * gray.height <= kSideBySidePixels;
  if (team > 1 && templateCount >= 2 && sideBySide) {
    imgseek_search_options one = o;
    one.threads = 1;
    auto body = [&](std::int32_t item, std::int32_t) {
      SearchOne(source, templates[item], one, answers[item]);
    };
    ParallelFor(templateCount, team, body);
  } else {
    for (std::int32_t i = 0; i < templateCount; ++i) SearchOne(source, templates[i], o, answers[i]);
  }
}

// The grey search of every template in one call of the match layer, so that templates of one
// size share the direct scan's passes over the source: each template read and checked as
// SearchGrayOver does, in order, the first that fails ending the call with its status.
std::int32_t SearchGrayMany(PreparedSource& source, const imgseek_image* templates,
                            std::int32_t templateCount, const imgseek_search_options& o,
                            Answers& kept) {
  const ImageView& gray = source.Gray();
  if (templateCount > 0)
    if (const std::int32_t budget = source.CheckBudget(o.max_pixels); budget != IMGSEEK_OK)
      return budget;
  std::vector<GrayInput> read(static_cast<std::size_t>(templateCount));
  std::vector<ImageView> views;
  SearchRegion region;
  for (std::int32_t i = 0; i < templateCount; ++i) {
    GrayInput& templ = read[static_cast<std::size_t>(i)];
    templ = ReadGray(templates[i], ImageRole::Template, o.max_pixels, true, o.threads);
    if (templ.status != IMGSEEK_OK) return templ.status;
    if (!ClipRegion(o, gray.width, gray.height, Sizes{}, nullptr, region))
      return IMGSEEK_INVALID_ARGUMENT;
    if (templ.view.width > region.width || templ.view.height > region.height) {
      Sizes sizes;
      sizes.sourceWidth = gray.width, sizes.sourceHeight = gray.height;
      sizes.templateWidth = templ.view.width, sizes.templateHeight = templ.view.height;
      return RefuseLarger(o, region, sizes, 0);
    }
    views.push_back(templ.view);
  }
  if (views.empty()) return IMGSEEK_OK;
  SearchSettings settings;
  settings.threshold = ScanThreshold(o.threshold);
  settings.maxOverlap = o.max_overlap;
  settings.threads = o.threads;
  std::vector<std::vector<MatchCandidate>> survivors;
  const ImageView covered = gray.Crop(region.x, region.y, region.width, region.height);
  if (!SearchPixelsMany(covered, views, settings, ActiveMatchKernels(), survivors))
    return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out during the search");
  for (std::size_t k = 0; k < views.size(); ++k) {
    OneAnswer& a = kept.each[k];
    std::size_t found = survivors[k].size();
    if (o.max_results > 0 && found > static_cast<std::size_t>(o.max_results))
      found = static_cast<std::size_t>(o.max_results);
    a.status = found == 0 ? IMGSEEK_NOT_FOUND : IMGSEEK_OK;
    if (found == 0) continue;
    a.matches = AllocateMatches(found);
    if (a.matches == nullptr) return IMGSEEK_OUT_OF_MEMORY;
    const std::int32_t w = views[k].width, h = views[k].height;
    for (std::size_t j = 0; j < found; ++j) {
      const MatchCandidate& m = survivors[k][j];
      a.matches[j] =
          imgseek_match{m.x + region.x, m.y + region.y, w, h, ReportedScore(m.score), 1.0};
    }
    a.count = static_cast<std::int32_t>(found);
  }
  return IMGSEEK_OK;
}

}  // namespace

std::int32_t SearchManyPrepared(PreparedSource& source, const imgseek_image* templates,
                                std::int32_t templateCount, const imgseek_search_options& o,
                                imgseek_match** matches, std::int32_t* counts) {
  Answers kept(static_cast<std::size_t>(templateCount));
  std::vector<OneAnswer>& answers = kept.each;
  // The colour planes are read before the team starts, once, with the opening's threads.
  if (o.mode == IMGSEEK_COLOR) {
    const SourcePlanes planes = source.Planes(true);
    if (planes.status != IMGSEEK_OK) return planes.status;
  }
  if (DefaultModes(o)) {
    const std::int32_t status = SearchGrayMany(source, templates, templateCount, o, kept);
    if (status != IMGSEEK_OK) return status;
  } else {
    SearchModesMany(source, templates, templateCount, o, answers);
  }

  std::size_t total = 0;
  for (const OneAnswer& a : answers) {
    if (a.status != IMGSEEK_OK && a.status != IMGSEEK_NOT_FOUND) {
      // The first template that could not be searched decides the status.
      return a.status;
    }
    total += static_cast<std::size_t>(a.count);
  }
  if (total == 0) {
    return IMGSEEK_NOT_FOUND;
  }
  imgseek_match* block = AllocateMatches(total);
  if (block == nullptr) {
    return IMGSEEK_OUT_OF_MEMORY;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    std::copy(answers[i].matches, answers[i].matches + answers[i].count, block + at);
    at += static_cast<std::size_t>(answers[i].count);
    counts[i] = answers[i].count;
  }
  *matches = block;
  return IMGSEEK_OK;
}

}  // namespace imgseek
