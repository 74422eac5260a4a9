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
  // Decoded pixels go back source first, template second, on every path.
  auto releasePixels = [&] {
    source.pixels.reset();
    templ.pixels.reset();
  };
  if (source.width < templ.width || source.height < templ.height ||
      // A template without pixels scores NaN everywhere, so nothing could qualify.
      templ.width <= 0 || templ.height <= 0) {
    releasePixels();
    return nullptr;
  }

  ScanInput scan;
  scan.source = source.pixels.get();
  scan.sourceWidth = source.width;
  scan.sourceHeight = source.height;
  scan.templatePixels = templ.pixels.get();
  scan.templateWidth = templ.width;
  scan.templateHeight = templ.height;
  scan.stats = ComputeTemplateStats(templ.pixels.get(), templ.width, templ.height);
  scan.threshold = threshold;

  // A source whose (W + 1) x (H + 1) summed-area entries would not fit a signed 32-bit count
  // cannot be searched, as in the plain flow, although the scan itself needs no such tables.
  const std::int64_t tableEntries =
      (static_cast<std::int64_t>(source.width) + 1) * (static_cast<std::int64_t>(source.height) + 1);
  std::vector<MatchCandidate> candidates;
  if (tableEntries > std::numeric_limits<std::int32_t>::max() || !ScanCorrelation(scan, candidates)) {
    releasePixels();
    return nullptr;
  }
  std::vector<MatchCandidate> survivors = SuppressOverlaps(candidates, templ.width, templ.height, 0.5);
  releasePixels();  // the text needs only the survivors
  return FormatMatchList(survivors);
}

}  // namespace imgseek
