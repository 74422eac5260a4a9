/*
 * Fills one scan input per template and collects candidates in two rounds: a template not bound
 * for a shared pass is scanned inside the first loop, the others are noted by index and scanned
 * after it, size by size. Both rounds write to the list at the template's own index, so scan order
 * does not decide where an answer lands. Overlap suppression runs last.
 */
#include "match/search_pixels_many.h"

#include <cmath>
#include <map>
#include <utility>

#include "base/thread_team.h"
#include "match/core/template_stats.h"
#include "match/plan/scan_plan.h"
#include "match/scan/batch_direct_scan.h"
#include "match/scan_correlation.h"
#include "match/suppress/suppress_overlaps.h"

namespace imgseek {

bool SearchPixelsMany(const ImageView& source, const std::vector<ImageView>& templates,
                      const SearchSettings& settings, const MatchKernels& kernels,
                      std::vector<std::vector<MatchCandidate>>& survivors) {
  const std::size_t count = templates.size();
  const int team = TeamSize(settings.threads);
  std::vector<ScanInput> inputs(count);
  std::vector<std::vector<MatchCandidate>> candidates(count);
  // Templates of one size that the direct scan takes, by size; the rest alone.
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::size_t>> bySize;
  for (std::size_t i = 0; i < count; ++i) {
    const ImageView& t = templates[i];
    ScanInput& in = inputs[i];
    in.source = source;
    in.templatePixels = t.pixels;
    in.templateWidth = t.width;
    in.templateHeight = t.height;
    in.stats = ComputeTemplateStats(t.pixels, t.width, t.height);
    in.threshold = settings.threshold;
    in.kernels = &kernels;
    in.threads = settings.threads;
    in.best = nullptr;
    // No score compares >= NaN: nothing to find, as ScanCorrelation says.
    if (std::isnan(in.threshold)) continue;
    if (BatchDirectScanFits(t.width, t.height) &&
        PlanGreyScan(in, team).strategy == ScanStrategy::kDirect)
      bySize[{t.width, t.height}].push_back(i);
    else if (!ScanCorrelation(in, candidates[i])) return false;
  }
  for (const auto& group : bySize) {
    const std::vector<std::size_t>& members = group.second;
    // A size with a single template has no pass to share, so it takes the ordinary scan.
    if (members.size() == 1) {
      if (!ScanCorrelation(inputs[members[0]], candidates[members[0]])) return false;
      continue;
    }
    std::vector<ScanInput> batch;
    for (std::size_t i : members) batch.push_back(inputs[i]);
    std::vector<std::vector<MatchCandidate>> found;
    if (!ScanDirectMany(batch, found)) return false;
    // Results follow the batch's order, not the caller's: with members {0, 2}, found[1] belongs to
    // template 2.
    for (std::size_t k = 0; k < members.size(); ++k) candidates[members[k]] = std::move(found[k]);
  }
  // Reached only after every scan succeeded, so a false return leaves the caller's survivors
  // untouched.
  survivors.assign(count, {});
  // Suppression sorts each candidate list in place and moves it out, so a list serves once.
  for (std::size_t i = 0; i < count; ++i)
    survivors[i] = SuppressOverlaps(candidates[i], templates[i].width, templates[i].height,
                                    settings.maxOverlap, team);
  return true;
}

}  // namespace imgseek
