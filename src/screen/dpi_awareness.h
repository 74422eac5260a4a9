// Per-monitor DPI awareness for the length of a call, so that coordinates, sizes and pixels are
// the monitors' physical ones whatever the host process declared. Windows 10 1607 and later set
// it for the calling thread and restore it afterwards; older systems get the process-wide
// setting once (8.1: shcore's SetProcessDpiAwareness; Vista: SetProcessDPIAware). Every entry is
// resolved at run time, so the DLL loads on systems without them.
#pragma once

#include <windows.h>

namespace imgseek::screen {

class ScopedDpiAwareness {
 public:
  ScopedDpiAwareness();
  ~ScopedDpiAwareness();
  ScopedDpiAwareness(const ScopedDpiAwareness&) = delete;
  ScopedDpiAwareness& operator=(const ScopedDpiAwareness&) = delete;

 private:
  HANDLE previous_ = nullptr;  // the thread's context before, when it was changed
};

// The monitor's scale (effective DPI / 96) from shcore's GetDpiForMonitor, or 1.0 without it.
double MonitorScale(HMONITOR monitor);

}  // namespace imgseek::screen
