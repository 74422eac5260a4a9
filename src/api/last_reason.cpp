#include "api/last_reason.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace imgseek {
namespace {
// 160 bytes: the longest reason the exports write (a region, a template and their sizes) is
// about 100; info.reason keeps the first 95 of it.
thread_local char reason[160];
}  // namespace

std::int32_t Refuse(std::int32_t status, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  return status;
}

void ClearLastReason() noexcept { reason[0] = '\0'; }

const char* LastReason() noexcept { return reason; }

void CopyReasonToInfo(imgseek_search_info* info) noexcept {
  if (info == nullptr) return;
  constexpr std::size_t begin = offsetof(imgseek_search_info, reason);
  if (info->size < begin + sizeof info->reason) return;  // a struct from before the reason
  std::strncpy(info->reason, reason, sizeof info->reason - 1);
  info->reason[sizeof info->reason - 1] = '\0';
}

}  // namespace imgseek
