// The prepared source's exports: open, close, one search, many searches. Exception firewalls
// like imgseek_search: every failure leaves as a status, with the out-parameters null and 0.
#include <memory>
#include <new>

#include "api/last_reason.h"
#include "api/search_call.h"
#include "api/search_info.h"
#include "api/search_options.h"
#include "api/source_image.h"
#include "api/source_many.h"
#include "api/source_search.h"
#include "imgseek.h"

extern "C" {

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_open(const imgseek_image* image,
                                                     const imgseek_search_options* options,
                                                     imgseek_source** source) {
  // Cleared before the first check, so that every refusal below leaves a null handle.
  if (source != nullptr) *source = nullptr;
  imgseek::ClearLastReason();
  if (image == nullptr) return imgseek::Refuse(IMGSEEK_INVALID_ARGUMENT, "image is a null pointer");
  if (source == nullptr)
    return imgseek::Refuse(IMGSEEK_INVALID_ARGUMENT, "source is a null pointer");
  imgseek_search_options o;
  // All options are checked, though opening uses only max_pixels and threads: a NaN threshold
  // fails the open too.
  if (const std::int32_t read = imgseek::ReadSearchOptions(options, o); read != IMGSEEK_OK)
    return read;
  try {
    // The unique_ptr owns the handle until release(), so a failed status or an exception frees it
    // and `*source` stays null.
    auto handle = std::make_unique<imgseek_source>();
    const std::int32_t status =
        imgseek::PreparedSource::Open(*image, o.max_pixels, o.threads, handle->prepared);
    if (status != IMGSEEK_OK) return status;
    *source = handle.release();
    return IMGSEEK_OK;
  } catch (...) {
    // No exception may cross the C interface, so whatever is thrown becomes this status.
    return imgseek::Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out opening the source");
  }
}

// A null handle is a no-op for delete. No search may still be running on the handle, because its
// planes are freed with it.
IMGSEEK_API void IMGSEEK_CALL imgseek_source_close(imgseek_source* source) { delete source; }

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search(imgseek_source* source,
                                                       const imgseek_image* templ,
                                                       const imgseek_search_options* options,
                                                       imgseek_match** matches, int32_t* count,
                                                       imgseek_search_info* info) {
  return imgseek::RunSearchCall(
      source, templ, options, matches, count, info, [&](const imgseek_search_options& o) {
        return imgseek::SearchPrepared(*source->prepared, *templ, o, matches, count, info);
      });
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search_many(
    imgseek_source* source, const imgseek_image* templates, int32_t template_count,
    const imgseek_search_options* options, imgseek_match** matches, int32_t* counts) {
  if (matches != nullptr) *matches = nullptr;
  // `counts` has one entry per template. It is zeroed before the checks, so a refusal leaves no
  // stale count; a negative template_count writes nothing.
  if (counts != nullptr && template_count > 0)
    for (int32_t i = 0; i < template_count; ++i) counts[i] = 0;
  imgseek::ClearLastReason();
  constexpr std::int32_t bad = IMGSEEK_INVALID_ARGUMENT;
  if (source == nullptr) return imgseek::Refuse(bad, "source is a null pointer");
  if (matches == nullptr) return imgseek::Refuse(bad, "matches is a null pointer");
  if (template_count < 0)
    return imgseek::Refuse(bad, "template_count %d is negative", static_cast<int>(template_count));
  // With no templates, both `templates` and `counts` may be null; a grey search then ends in
  // NOT_FOUND.
  if (template_count > 0 && templates == nullptr)
    return imgseek::Refuse(bad, "templates is a null pointer");
  if (template_count > 0 && counts == nullptr)
    return imgseek::Refuse(bad, "counts is a null pointer");
  imgseek_search_options o;
  if (const std::int32_t read = imgseek::ReadSearchOptions(options, o); read != IMGSEEK_OK)
    return read;
  std::int32_t status;
  try {
    // All matches come back in one block, template after template, with no separators. Counts of
    // 2, 0 and 3 mean a block of 5 in which the third template's matches start at index 2. The
    // block and the counts are set only once every template has been searched, so a failure leaves
    // them null and 0.
    status = imgseek::SearchManyPrepared(*source->prepared, templates, template_count, o, matches,
                                         counts);
  } catch (...) {
    return imgseek::Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out during the search");
  }
  // Finding nothing is an ordinary answer, so neither it nor success leaves a reason behind from a
  // step along the way.
  if (status == IMGSEEK_OK || status == IMGSEEK_NOT_FOUND) imgseek::ClearLastReason();
  return status;
}

}  // extern "C"
