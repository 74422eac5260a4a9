// The frame of every export that searches one template (imgseek_search, imgseek_source_search):
// out-parameters null and 0, the thread's reason cleared, the info checked and defined, the
// pointers and options checked, the body run inside a catch-all, and a failing status's reason
// copied into the info (a success or a miss leaves none).
#pragma once

#include <cstdint>

#include "api/last_reason.h"
#include "api/search_info.h"
#include "api/search_options.h"
#include "imgseek.h"

namespace imgseek {

// `body(options)` runs the search once everything above is checked; `source` is the caller's
// source, an image or a prepared source, checked for null only.
template <class Body>
std::int32_t RunSearchCall(const void* source, const imgseek_image* templ,
                           const imgseek_search_options* options, imgseek_match** matches,
                           std::int32_t* count, imgseek_search_info* info, Body body) {
  if (matches != nullptr) *matches = nullptr;
  if (count != nullptr) *count = 0;
  ClearLastReason();
  if (info != nullptr && info->size == 0)
    return Refuse(IMGSEEK_INVALID_ARGUMENT,
                  "info.size is 0 (set it to sizeof(imgseek_search_info))");
  // From here on every status leaves a defined info: no placement, no sizes, and the reason of
  // a failing status.
  const BestPlacement none;
  WriteInfo(info, none, 0, 0, "");
  const std::int32_t status = [&]() -> std::int32_t {
    constexpr std::int32_t bad = IMGSEEK_INVALID_ARGUMENT;
    if (source == nullptr) return Refuse(bad, "source is a null pointer");
    if (templ == nullptr) return Refuse(bad, "template is a null pointer");
    if (matches == nullptr) return Refuse(bad, "matches is a null pointer");
    if (count == nullptr) return Refuse(bad, "count is a null pointer");
    imgseek_search_options o;
    if (const std::int32_t read = ReadSearchOptions(options, o); read != IMGSEEK_OK) return read;
    try {
      return body(static_cast<const imgseek_search_options&>(o));
    } catch (...) {
      // Storage that could not be had; every block so far is released.
      WriteInfo(info, none, 0, 0, "");
      return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out during the search");
    }
  }();
  if (status == IMGSEEK_OK || status == IMGSEEK_NOT_FOUND) ClearLastReason();
  else CopyReasonToInfo(info);
  return status;
}

}  // namespace imgseek
