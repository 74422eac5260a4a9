// The calling thread's reason for its last 1.1 call that failed: a fixed thread-local buffer
// (nothing is allocated for it at the boundary), NUL-terminated, emptied at the start of every
// export, so a success or a miss leaves "". imgseek_last_reason hands out this buffer: it stays
// valid, unchanged, until the same thread's next call into the library.
#pragma once

#include <cstdint>

#include "imgseek.h"

namespace imgseek {

// Sets the reason, printf-style (a reason longer than 159 bytes is cut), and returns `status`,
// so a failure reads `return Refuse(IMGSEEK_INVALID_ARGUMENT, "...", ...)`.
std::int32_t Refuse(std::int32_t status, const char* format, ...)
#if defined(__MINGW32__)
    // C++ on mingw formats with mingw's own printf (libstdc++ asks for it), which knows %lld.
    __attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Empties it: called at the start of each export.
void ClearLastReason() noexcept;

// The calling thread's reason, "" when none; never null.
const char* LastReason() noexcept;

// The reason into info->reason (within the size the caller's struct has), cut to fit its 96
// bytes; for every failing status, after the search has written the rest of the info.
void CopyReasonToInfo(imgseek_search_info* info) noexcept;

}  // namespace imgseek
