#include "api/search_options.h"

#include <cmath>

#include "api/mode_search.h"
#include "api/sized_struct.h"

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

bool Valid(const Options& o) {
  if (std::isnan(o.threshold)) return false;
  if (o.max_results < 0 || o.threads < 0 || o.max_pixels < 0) return false;
  if (!(o.max_overlap >= 0.0 && o.max_overlap <= 1.0)) return false;
  if (o.region_width < 0 || o.region_height < 0) return false;
  if (o.region_width != 0 && o.region_height <= 0) return false;
  return ValidModes(o);
}

}  // namespace

imgseek_search_options DefaultSearchOptions() {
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

bool ReadSearchOptions(const imgseek_search_options* given, imgseek_search_options& out) {
  out = DefaultSearchOptions();
  if (given != nullptr) {
    if (given->size == 0) return false;
    ReadSizedFields(given, given->size, &out, kOptionFields);
  }
  return Valid(out);
}

}  // namespace imgseek
