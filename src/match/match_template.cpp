/*
 * Runs the search from encoded images to match text: both inputs are decoded to gray, SearchPixels
 * scans the placements and thins the candidates by overlap, and the survivors are formatted. Code
 * that already holds pixels can enter at SearchPixels. A failing step ends the flow at once, as
 * null from MatchTemplate or false from SearchPixels.
 */
#include "match/match_template.h"

#include "base/thread_team.h"
#include "decode/decode_gray.h"
#include "match/core/template_stats.h"
#include "match/output/format_match_list.h"
#include "match/scan_correlation.h"
#include "match/suppress/suppress_overlaps.h"

namespace imgseek {

char* MatchTemplate(const unsigned char* sourceData, std::int32_t sourceLength,
                    const unsigned char* templateData, std::int32_t templateLength,
                    double threshold, const MatchKernels& kernels) {
  Image source = DecodeGray(sourceData, sourceLength);
  if (!source) return nullptr;
  Image templ = DecodeGray(templateData, templateLength);
  if (!templ) return nullptr;
  std::vector<MatchCandidate> survivors;
  // Only the threshold comes from the caller; maxOverlap stays at 0.5 and threads at 0, the team's
  // default.
  SearchSettings settings;
  settings.threshold = threshold;
  const bool searched = SearchPixels(source.View(), templ.View(), settings, kernels, survivors);
  // Decoded pixels go back source first, template second; the text needs only the survivors.
  source.reset();
  templ.reset();
  // Null covers both a failed search and an empty list, since FormatMatchList returns null without
  // survivors.
  return searched ? FormatMatchList(survivors) : nullptr;
}

bool SearchPixels(const ImageView& source, const ImageView& templ, const SearchSettings& settings,
                  const MatchKernels& kernels, std::vector<MatchCandidate>& survivors) {
  const std::int32_t w = templ.width, h = templ.height;
  // A template without pixels scores NaN everywhere, so nothing could qualify.
  if (source.width < w || source.height < h || w <= 0 || h <= 0) return false;

  ScanInput scan;
  scan.source = source;
  scan.templatePixels = templ.pixels;
  scan.templateWidth = w;
  scan.templateHeight = h;
  scan.stats = ComputeTemplateStats(templ.pixels, w, h);
  scan.threshold = settings.threshold;
  scan.kernels = &kernels;
  scan.threads = settings.threads;
  scan.best = settings.best;
  scan.sourceRows = settings.sourceRows;

  std::vector<MatchCandidate> candidates;
  // A failed scan leaves the caller's survivors as they were; they are assigned only below.
  if (!ScanCorrelation(scan, candidates)) return false;
  survivors = SuppressOverlaps(candidates, w, h, settings.maxOverlap, TeamSize(settings.threads));
  return true;
}

}  // namespace imgseek
