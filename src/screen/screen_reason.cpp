/*
 * Keeps one fixed buffer per thread: setting a reason overwrites the last one, and readers get the
 * buffer itself, not a copy.
 */
#include "screen/screen_reason.h"

#include <cstdarg>
#include <cstdio>

namespace imgseek::screen {

namespace {
thread_local char reason[256];
}

void SetReason(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
}

void ClearReason() noexcept { reason[0] = '\0'; }

const char* LastReason() noexcept { return reason; }

}  // namespace imgseek::screen
