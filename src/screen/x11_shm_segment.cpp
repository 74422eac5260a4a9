#include "screen/x11_shm_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace imgseek::screen {

bool ShmSegment::Reserve(std::size_t size) {
  if (memory_ != nullptr && size_ >= size) return true;
  Release();
  const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (shmid < 0) return false;
  void* memory = shmat(shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shmid, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t id = xcb_generate_id(connection_);
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_shm_attach_checked(connection_, id, shmid, 0));
  // Marked for removal once attached on both sides: the system frees it when the last side
  // detaches, also when this process dies without closing the screen.
  shmctl(shmid, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    shmdt(memory);
    return false;
  }
  id_ = id;
  memory_ = static_cast<std::uint8_t*>(memory);
  size_ = size;
  verified_ = false;
  return true;
}

void ShmSegment::Release() {
  if (memory_ == nullptr) return;
  xcb_shm_detach(connection_, id_);
  xcb_flush(connection_);
  shmdt(memory_);
  memory_ = nullptr;
  size_ = 0;
}

}  // namespace imgseek::screen
