/*
 * Collects the desktop's monitors through a callback that appends to the caller's vector, then
 * puts the primary first. An empty list is what counts as failure.
 */
#include "screen/gdi_monitors.h"

#include <windows.h>

#include <string>

#include "screen/dpi_awareness.h"
#include "screen/monitor_list.h"
#include "screen/screen_reason.h"

namespace imgseek::screen {

namespace {

std::string Utf8(const wchar_t* text) {
  // With a length of -1 the size includes the terminator: "AB" needs 3 bytes, and the last is
  // trimmed after the conversion. A size of 0 is a failure and 1 an empty text; both give "".
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);
  return out;
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM context) {
  auto* monitors = reinterpret_cast<std::vector<imgseek_monitor>*>(context);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // A monitor that cannot be described is skipped, and the enumeration goes on.
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  // No exception may unwind through the Windows frames that call this function.
  try {
    monitors->push_back(MakeMonitor(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                                    MonitorScale(handle), Utf8(info.szDevice)));
  } catch (...) {
    return FALSE;  // out of memory: the list ends here, and the caller sees it short
  }
  return TRUE;
}

}  // namespace

std::int32_t ReadGdiMonitors(std::vector<imgseek_monitor>& monitors) {
  monitors.clear();
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    SetReason("Windows lists no monitor (a session without a desktop, such as a service's)");
    return IMGSEEK_SCREEN_UNAVAILABLE;
  }
  PutPrimaryFirst(monitors);
  return IMGSEEK_OK;
}

}  // namespace imgseek::screen
