#include "match/match_template.h"

#include <limits>

#include "decode/decode_gray.h"
#include "match/format_match_list.h"
#include "match/scan_correlation.h"
#include "match/suppress_overlaps.h"
#include "match/template_stats.h"

namespace imgseek {

char* MatchTemplate(const unsigned char* sourceData, std::int32_t sourceLength,
                    const unsigned char* templateData, std::int32_t templateLength,
                    double threshold) {
  DecodedImage source = DecodeGray(sourceData, sourceLength);
  if (!source.pixels) return nullptr;
  DecodedImage templ = DecodeGray(templateData, templateLength);
  if (!templ.pixels) return nullptr;
  std::vector<MatchCandidate> survivors;
  const bool searched = SearchPixels(source.pixels.get(), source.width, source.height,
                                     templ.pixels.get(), templ.width, templ.height, threshold,
                                     survivors);
  // Decoded pixels go back source first, template second; the text needs only the survivors.
  source.pixels.reset();
  templ.pixels.reset();
  return searched ? FormatMatchList(survivors) : nullptr;
}

bool SearchPixels(const std::uint8_t* source, std::int32_t W, std::int32_t H,
                  const std::uint8_t* templ, std::int32_t w, std::int32_t h, double threshold,
                  std::vector<MatchCandidate>& survivors) {
  // A template without pixels scores NaN everywhere, so nothing could qualify.
  if (W < w || H < h || w <= 0 || h <= 0) return false;

  ScanInput scan;
  scan.source = source;
  scan.sourceWidth = W;
  scan.sourceHeight = H;
  scan.templatePixels = templ;
  scan.templateWidth = w;
  scan.templateHeight = h;
  scan.stats = ComputeTemplateStats(templ, w, h);
  scan.threshold = threshold;

  // A source whose (W + 1) x (H + 1) summed-area entries would not fit a signed 32-bit count
  // cannot be searched, as in the plain flow, although the scan itself needs no such tables.
  const std::int64_t tableEntries =
      (static_cast<std::int64_t>(W) + 1) * (static_cast<std::int64_t>(H) + 1);
  if (tableEntries > std::numeric_limits<std::int32_t>::max()) return false;
  std::vector<MatchCandidate> candidates;
  if (!ScanCorrelation(scan, candidates)) return false;
  survivors = SuppressOverlaps(candidates, w, h, 0.5);
  return true;
}

}  // namespace imgseek
