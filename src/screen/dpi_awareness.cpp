/*
 * Makes the calling thread per-monitor DPI aware while a ScopedDpiAwareness lives, then restores
 * its former context. Where the thread call does not exist, the constructor makes a process-wide
 * declaration instead, which the destructor does not undo. MonitorScale works independently of
 * that guard.
 */
#include "screen/dpi_awareness.h"

#include <atomic>

namespace imgseek::screen {

namespace {

// DPI_AWARENESS_CONTEXT values (windef.h of Windows 10 1703), spelled out for older headers.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

using SetThreadContext = HANDLE(WINAPI*)(HANDLE);
using SetProcessAwareness = HRESULT(WINAPI*)(int);
using SetProcessAware = BOOL(WINAPI*)();
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// With `load` the module gains a reference that is kept, so the cached function pointers stay
// valid; without it, only a module already in the process is found.
template <typename Function>
Function Resolve(const wchar_t* module, const char* name, bool load) {
  HMODULE handle = load ? LoadLibraryW(module) : GetModuleHandleW(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

SetThreadContext ThreadContextSetter() {
  static const SetThreadContext function =
      Resolve<SetThreadContext>(L"user32.dll", "SetThreadDpiAwarenessContext", false);
  return function;
}

void DeclareProcessAwareOnce() {
  static std::atomic<bool> done{false};
  // The exchange lets a single caller through, even when several threads arrive together.
  if (done.exchange(true)) return;
  // 2 = PROCESS_PER_MONITOR_DPI_AWARE. Fails harmlessly when the host declared its own.
  if (auto setAwareness =
          Resolve<SetProcessAwareness>(L"shcore.dll", "SetProcessDpiAwareness", true)) {
    setAwareness(2);
    return;
  }
  if (auto setAware = Resolve<SetProcessAware>(L"user32.dll", "SetProcessDPIAware", false))
    setAware();
}

}  // namespace

ScopedDpiAwareness::ScopedDpiAwareness() {
  if (SetThreadContext set = ThreadContextSetter()) {
    // The call returns the context it replaced, or null when it rejects the new one, so null leads
    // to the older value.
    previous_ = set(kPerMonitorAwareV2);
    if (previous_ == nullptr) previous_ = set(kPerMonitorAware);  // V2 came with 1703
    return;
  }
  DeclareProcessAwareOnce();
}

ScopedDpiAwareness::~ScopedDpiAwareness() {
  // A non-null `previous_` proves that the setter was found. The context belongs to a thread, so
  // the guard must end on the thread that created it.
  if (previous_ != nullptr) ThreadContextSetter()(previous_);
}

double MonitorScale(HMONITOR monitor) {
  static const GetDpiForMonitorFunction getDpi =
      Resolve<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor", true);
  UINT dpiX = 0, dpiY = 0;
  // 0 = MDT_EFFECTIVE_DPI: the scale the desktop applies to the monitor.
  if (getDpi == nullptr || getDpi(monitor, 0, &dpiX, &dpiY) != S_OK || dpiX == 0) return 1.0;
  // 96 DPI is 100 percent, so 144 gives 1.5.
  return dpiX / 96.0;
}

}  // namespace imgseek::screen
