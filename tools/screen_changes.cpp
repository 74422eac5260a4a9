/*
 * Tells a polling caller whether looking at the screen again can give a new answer. With Damage
 * compiled in, the constructor tries to register for drawing on the X11 root window, and Changed
 * drains the waiting events and re-arms the notification. If setup fails or Damage is not compiled
 * in, damage_ stays null and Changed answers true each time.
 */
#include "screen_changes.h"

#include <cstdint>

#if defined(IMGSEEK_TOOL_DAMAGE)
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace imgseek::tool {

#if defined(IMGSEEK_TOOL_DAMAGE)

struct ScreenChanges::Damage {
  xcb_connection_t* connection = nullptr;
  xcb_damage_damage_t damage = 0;
  std::uint8_t notifyEvent = 0;

  // xcb_connect returns a connection object even when connecting fails, so this closes it
  // whichever step of Open gave up.
  ~Damage() {
    if (connection != nullptr) xcb_disconnect(connection);
  }

  bool Open() {
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_damage_id);
    if (extension == nullptr || !extension->present) return false;
    // Damage expects the client to announce its version before other requests, so this comes
    // before the create.
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr);
    if (version == nullptr) return false;
    std::free(version);
    // The server assigns extension event numbers at run time, so the code is built from the
    // extension's first event.
    notifyEvent = static_cast<std::uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    damage = xcb_generate_id(connection);
    // NON_EMPTY: one event when the damaged area stops being empty; subtracting empties it again.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_damage_create_checked(connection, damage, screen->root,
                                                                XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY));
    if (error != nullptr) {
      std::free(error);
      return false;
    }
    return true;
  }

  bool Drain() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      // The top bit only marks events sent by another client; masking it leaves the event code.
      if ((event->response_type & 0x7f) == notifyEvent) changed = true;
      std::free(event);
    }
    if (xcb_connection_has_error(connection)) return true;  // lost: look every time
    if (changed) {
      // Without this the area stays non-empty and no further event would arrive. The flush matters
      // because xcb buffers requests and this one has no reply to wait for.
      xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
      xcb_flush(connection);
    }
    return changed;
  }
};

ScreenChanges::ScreenChanges() {
  std::unique_ptr<Damage> damage(new Damage);
  // damage_ is set only after a complete setup, so a non-null pointer means tracking works.
  if (damage->Open()) damage_ = std::move(damage);
}

bool ScreenChanges::Changed() {
  if (!damage_) return true;
  // Drained first time too: the events up to now are covered by the first grab.
  const bool changed = damage_->Drain();
  if (first_) {
    first_ = false;
    return true;
  }
  return changed;
}

#else

struct ScreenChanges::Damage {};

ScreenChanges::ScreenChanges() = default;

bool ScreenChanges::Changed() {
  first_ = false;
  return true;
}

#endif

// Defined here, where Damage is a complete type, as unique_ptr needs to delete it.
ScreenChanges::~ScreenChanges() = default;

bool ScreenChanges::Tracked() const { return damage_ != nullptr; }

}  // namespace imgseek::tool
