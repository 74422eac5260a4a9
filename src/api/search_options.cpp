/*
 * Turns the options a caller hands over into one complete, checked set. The defaults are laid down
 * first, the fields within the caller's declared size are copied over them, and the merged result
 * is then checked, so omitted fields hold valid defaults. Checking stops at the first bad value,
 * which gives the status and the reason.
 */
#include "api/search_options.h"

#include <cmath>

#include "api/last_reason.h"
#include "api/mode_search.h"
#include "api/sized_struct.h"

namespace imgseek {
namespace {

using Options = imgseek_search_options;

// `size` is left out on purpose: the merged options keep this library's own size. A new option
// needs an entry here, or the caller's value is ignored and the default stays.
constexpr FieldSpan kOptionFields[] = {
    IMGSEEK_FIELD(Options, threshold),     IMGSEEK_FIELD(Options, max_results),
    IMGSEEK_FIELD(Options, max_overlap),   IMGSEEK_FIELD(Options, region_x),
    IMGSEEK_FIELD(Options, region_y),      IMGSEEK_FIELD(Options, region_width),
    IMGSEEK_FIELD(Options, region_height), IMGSEEK_FIELD(Options, threads),
    IMGSEEK_FIELD(Options, max_pixels),    IMGSEEK_FIELD(Options, mode),
    IMGSEEK_FIELD(Options, mask_kind),     IMGSEEK_FIELD(Options, mask),
    IMGSEEK_FIELD(Options, scales),        IMGSEEK_FIELD(Options, scale_count),
};

// IMGSEEK_OK, or INVALID_ARGUMENT with the option and why.
std::int32_t CheckOptions(const Options& o) {
  constexpr std::int32_t bad = IMGSEEK_INVALID_ARGUMENT;
  if (std::isnan(o.threshold)) return Refuse(bad, "threshold is NaN");
  if (o.max_results < 0)
    return Refuse(bad, "max_results %d is negative (0 = all)", static_cast<int>(o.max_results));
  if (o.threads < 0)
    return Refuse(bad, "threads %d is negative (0 = the default)", static_cast<int>(o.threads));
  if (o.max_pixels < 0)
    return Refuse(bad, "max_pixels %lld is negative (0 = the ceiling)",
                  static_cast<long long>(o.max_pixels));
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(o.max_overlap >= 0.0 && o.max_overlap <= 1.0))
    return Refuse(bad, "max_overlap %g is outside [0, 1]", o.max_overlap);
  // A width of 0 passes with any height that is not negative, as ClipRegion then takes the whole
  // source: 0 x 50 is accepted, 100 x 0 is not. The position may be negative, since clipping comes
  // later.
  if (o.region_width < 0 || o.region_height < 0 || (o.region_width != 0 && o.region_height == 0))
    return Refuse(bad,
                  "region %d,%d %d x %d has a negative or zero size (width 0 = the whole source)",
                  static_cast<int>(o.region_x), static_cast<int>(o.region_y),
                  static_cast<int>(o.region_width), static_cast<int>(o.region_height));
  return CheckModes(o);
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

std::int32_t ReadSearchOptions(const imgseek_search_options* given, imgseek_search_options& out) {
  out = DefaultSearchOptions();
  if (given != nullptr) {
    // A size of 0 would copy no field and quietly search with the defaults, so it is refused.
    if (given->size == 0)
      return Refuse(IMGSEEK_INVALID_ARGUMENT,
                    "options.size is 0 (call imgseek_search_options_init)");
    ReadSizedFields(given, given->size, &out, kOptionFields);
  }
  return CheckOptions(out);
}

}  // namespace imgseek
