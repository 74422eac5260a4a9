// DXGI Desktop Duplication (Windows 8 and later): each monitor's image as the compositor hands
// it over, kept in a copy of its own that is brought up to date on every grab. It serves a grab
// only when every monitor the rectangle touches is duplicated; otherwise (Windows 7, a remote
// session, a rotated monitor, a desktop switch, wine, IMGSEEK_SCREEN_GDI=1) the caller grabs with
// GDI. d3d11.dll and dxgi.dll are loaded at run time, so the DLL imports neither.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "screen/screen_backend.h"

namespace imgseek::screen {

class DesktopDuplication {
 public:
  DesktopDuplication();
  ~DesktopDuplication();
  DesktopDuplication(const DesktopDuplication&) = delete;
  DesktopDuplication& operator=(const DesktopDuplication&) = delete;

  // Writes the rectangle's BGRA pixels (alpha as the desktop has it) into `target`; false when
  // duplication cannot serve it. Setting up is tried once; duplication that worked and then lost
  // access (a desktop switch, a display change) is set up once more on the next grab.
  bool Grab(const Rect& area, std::uint8_t* target, std::int32_t stride);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace imgseek::screen
