// The prepared source's exports: open, close, one search, many searches. Exception firewalls
// like imgseek_search: every failure leaves as a status, with the out-parameters null and 0.
#include <memory>
#include <new>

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
  if (source != nullptr) *source = nullptr;
  if (image == nullptr || source == nullptr) return IMGSEEK_INVALID_ARGUMENT;
  imgseek_search_options o;
  if (!imgseek::ReadSearchOptions(options, o)) return IMGSEEK_INVALID_ARGUMENT;
  try {
    auto handle = std::make_unique<imgseek_source>();
    const std::int32_t status =
        imgseek::PreparedSource::Open(*image, o.max_pixels, o.threads, handle->prepared);
    if (status != IMGSEEK_OK) return status;
    *source = handle.release();
    return IMGSEEK_OK;
  } catch (...) {
    return IMGSEEK_OUT_OF_MEMORY;
  }
}

IMGSEEK_API void IMGSEEK_CALL imgseek_source_close(imgseek_source* source) { delete source; }

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search(imgseek_source* source,
                                                       const imgseek_image* templ,
                                                       const imgseek_search_options* options,
                                                       imgseek_match** matches, int32_t* count,
                                                       imgseek_search_info* info) {
  if (matches != nullptr) *matches = nullptr;
  if (count != nullptr) *count = 0;
  if (info != nullptr && info->size == 0) return IMGSEEK_INVALID_ARGUMENT;
  const imgseek::BestPlacement none;
  imgseek::WriteInfo(info, none, 0, 0, "");
  if (source == nullptr || templ == nullptr || matches == nullptr || count == nullptr)
    return IMGSEEK_INVALID_ARGUMENT;
  imgseek_search_options o;
  if (!imgseek::ReadSearchOptions(options, o)) return IMGSEEK_INVALID_ARGUMENT;
  try {
    return imgseek::SearchPrepared(*source->prepared, *templ, o, matches, count, info);
  } catch (...) {
    imgseek::WriteInfo(info, none, 0, 0, "");
    return IMGSEEK_OUT_OF_MEMORY;
  }
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search_many(
    imgseek_source* source, const imgseek_image* templates, int32_t template_count,
    const imgseek_search_options* options, imgseek_match** matches, int32_t* counts) {
  if (matches != nullptr) *matches = nullptr;
  if (counts != nullptr && template_count > 0)
    for (int32_t i = 0; i < template_count; ++i) counts[i] = 0;
  if (source == nullptr || matches == nullptr || template_count < 0)
    return IMGSEEK_INVALID_ARGUMENT;
  if (template_count > 0 && (templates == nullptr || counts == nullptr))
    return IMGSEEK_INVALID_ARGUMENT;
  imgseek_search_options o;
  if (!imgseek::ReadSearchOptions(options, o)) return IMGSEEK_INVALID_ARGUMENT;
  try {
    return imgseek::SearchManyPrepared(*source->prepared, templates, template_count, o, matches,
                                       counts);
  } catch (...) {
    return IMGSEEK_OUT_OF_MEMORY;
  }
}

}  // extern "C"
