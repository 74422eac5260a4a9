// The shared library's own unit: everything else comes from the internal library, linked whole.
// Loading runs nothing of the library's own on Linux.
#if defined(_WIN32)
#include <windows.h>

// The library's worker threads live on after a call returns and run code of this DLL whenever they
// wake; a host that unloads the DLL while they exist crashes (about half of load/unload cycles
// under wine). So the module pins itself on first load and is never unmapped before the process
// ends; a later FreeLibrary only drops the reference count. This is the only load-time action.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&DllMain), &self);
  }
  return TRUE;
}
#endif
