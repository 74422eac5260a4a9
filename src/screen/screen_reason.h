// The calling thread's reason for the last failing screen call. A thread-local buffer, since the
// call that fails most often (opening) has no screen to keep it in.
#pragma once

namespace imgseek::screen {

// Sets the reason, printf-style; a reason longer than 255 bytes is cut.
void SetReason(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Empties it: called at the start of each export, so a success leaves "".
void ClearReason() noexcept;

// The calling thread's reason, "" when none; never null.
const char* LastReason() noexcept;

}  // namespace imgseek::screen
