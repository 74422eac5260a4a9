#include "base/worker_thread.h"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <thread>
#endif

namespace imgseek {

#if defined(_WIN32)
namespace {

struct Start {
  void (*entry)(void*);
  void* argument;
};

unsigned __stdcall RunStart(void* p) {
  const Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  start.entry(start.argument);
  return 0;
}

}  // namespace

bool StartWorkerThread(void (*entry)(void*), void* argument) {
  Start* start = new (std::nothrow) Start{entry, argument};
  if (start == nullptr) return false;
  // The size is the reservation, not the first commit: without the flag Windows would reserve
  // the executable's default and commit this much at once.
  const std::uintptr_t thread =
      _beginthreadex(nullptr, static_cast<unsigned>(kWorkerStackReserve), RunStart, start,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) {
    delete start;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

#else

bool StartWorkerThread(void (*entry)(void*), void* argument) {
  try {
    std::thread(entry, argument).detach();
    return true;
  } catch (...) {
    return false;
  }
}

#endif

}  // namespace imgseek
