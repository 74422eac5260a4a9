// Whether the screen has changed since the last look, for `imgseek wait`: on X11 through the
// DAMAGE extension on the root window (its own connection to $DISPLAY), so that an unchanged
// screen is not grabbed and searched again. Where Damage cannot be had (Windows, a server
// without it, a build without libxcb-damage) every look counts as changed.
#pragma once

#include <memory>

namespace imgseek::tool {

class ScreenChanges {
 public:
  ScreenChanges();
  ~ScreenChanges();
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

  // True on the first call, and afterwards when anything was drawn since the previous call.
  // Call it just before grabbing: a change during the grab is reported by the next call.
  bool Changed();

  // Whether changes are tracked at all (false: Changed() is always true).
  bool Tracked() const;

 private:
  struct Damage;
  std::unique_ptr<Damage> damage_;
  bool first_ = true;
};

}  // namespace imgseek::tool
