// A System V shared-memory segment attached to the X server, kept across grabs and grown when a
// grab needs more (a 4K desktop in BGRX is 33 MB; creating and attaching that on every grab
// would cost more than the copy it saves).
#pragma once

#include <cstddef>
#include <cstdint>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace imgseek::screen {

class ShmSegment {
 public:
  explicit ShmSegment(xcb_connection_t* connection) : connection_(connection) {}
  ~ShmSegment() { Release(); }
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  // At least `size` bytes attached on both sides; false when the server cannot attach (a remote
  // display, where its memory is another machine's) or the system refuses a segment.
  bool Reserve(std::size_t size);

  xcb_shm_seg_t id() const { return id_; }
  std::uint8_t* memory() const { return memory_; }

  // Whether the server was seen to write into this segment (set by the caller once it has).
  bool verified() const { return verified_; }
  void set_verified() { verified_ = true; }

 private:
  void Release();

  xcb_connection_t* connection_;
  xcb_shm_seg_t id_ = 0;
  std::uint8_t* memory_ = nullptr;
  std::size_t size_ = 0;
  bool verified_ = false;
};

}  // namespace imgseek::screen
