/*
 * Asks the X server about its monitors over xcb, waiting for each reply in turn, and builds one
 * imgseek_monitor per usable answer, all with the same scale. ReadX11Monitors tries its sources in
 * order of preference and moves to the next only while the list is empty, so entries of two
 * sources never mix. A null reply counts as nothing found; only a broken connection, checked after
 * the queries, becomes an error. Replies belong to the caller, so each sits in a Reply that frees
 * it on every path.
 */
#include "screen/x11_monitors.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/randr.h>

#include "screen/monitor_list.h"
#include "screen/screen_reason.h"

namespace imgseek::screen {

namespace {

// xcb hands out replies as malloc blocks, so they must go back through free; the default deleter
// of unique_ptr would call delete on them.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  Reply<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!reply) return std::string();
  // The name in the reply has no terminating null, so its length has to be passed along.
  return std::string(xcb_get_atom_name_name(reply.get()),
                     xcb_get_atom_name_name_length(reply.get()));
}

// The property length is counted in units of four bytes: 16384 of them are 65536 bytes.
double DesktopScale(xcb_connection_t* c, const xcb_screen_t& screen) {
  // The resource database that xrdb loads and desktops set Xft.dpi in; 64 KB is plenty.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, screen.root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384),
      nullptr));
  // A property that is not set comes back as a valid reply with format 0, so the format test also
  // covers a desktop without resources.
  if (!reply || reply->format != 8) return 1.0;
  const char* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return ScaleOfResources(std::string(text, xcb_get_property_value_length(reply.get())));
}

void RandrMonitors(xcb_connection_t* c, const xcb_screen_t& screen, double scale,
                   std::vector<imgseek_monitor>& monitors) {
  // The final 1 asks for active monitors only.
  Reply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen.root, 1), nullptr));
  if (!reply) return;
  // Each monitor record is followed by its own list of outputs, so records differ in length and
  // only the iterator can step over them.
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t& info = *it.data;
    if (info.width == 0 || info.height == 0) continue;
    monitors.push_back(MakeMonitor(info.x, info.y, info.width, info.height, info.primary != 0,
                                   scale, AtomName(c, info.name)));
  }
}

void CrtcMonitors(xcb_connection_t* c, const xcb_screen_t& screen, double scale,
                  std::vector<imgseek_monitor>& monitors) {
  Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
      xcb_randr_get_screen_resources_current_reply(
          c, xcb_randr_get_screen_resources_current(c, screen.root), nullptr));
  if (!resources) return;
  // This reply may be null; the monitors are then still listed, with none marked primary.
  Reply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, screen.root), nullptr));
  const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
  const int count = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
  for (int i = 0; i < count; ++i) {
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
        c, xcb_randr_get_crtc_info(c, crtcs[i], resources->config_timestamp), nullptr));
    // A CRTC that drives nothing has no mode and no size.
    if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0) continue;
    // The fallback name keeps the server's index, counting skipped CRTCs: if 0 is off, the first
    // entry is "CRTC 1".
    std::string name = "CRTC " + std::to_string(i);
    bool isPrimary = false;
    const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(crtc.get());
    if (xcb_randr_get_crtc_info_outputs_length(crtc.get()) > 0) {
      // Outputs that mirror each other share a CRTC and give one entry, which takes its name and
      // primary mark from the first output.
      isPrimary = primary && primary->output == outputs[0];
      Reply<xcb_randr_get_output_info_reply_t> output(xcb_randr_get_output_info_reply(
          c, xcb_randr_get_output_info(c, outputs[0], resources->config_timestamp), nullptr));
      if (output) {
        name.assign(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(output.get())),
                    xcb_randr_get_output_info_name_length(output.get()));
      }
    }
    monitors.push_back(
        MakeMonitor(crtc->x, crtc->y, crtc->width, crtc->height, isPrimary, scale, name));
  }
}

}  // namespace

std::int32_t ReadX11Monitors(xcb_connection_t* c, const xcb_screen_t& screen, const Rect& desktop,
                             std::vector<imgseek_monitor>& monitors) {
  monitors.clear();
  const double scale = DesktopScale(c, screen);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (version && (version->major_version > 1 || version->minor_version >= 5))
      RandrMonitors(c, screen, scale, monitors);
    // Also reached on a 1.5 server whose monitor list was empty or unusable.
    if (monitors.empty() && version && (version->major_version > 1 || version->minor_version >= 2))
      CrtcMonitors(c, screen, scale, monitors);
  }
  // Must come before the whole-screen fallback, or a lost connection would pass for a server with
  // one monitor. Entries read before the failure are dropped.
  if (xcb_connection_has_error(c)) {
    monitors.clear();
    SetReason("the connection to the X server failed while reading its monitors");
    return IMGSEEK_SCREEN_UNAVAILABLE;
  }
  if (monitors.empty())
    monitors.push_back(MakeMonitor(0, 0, desktop.width, desktop.height, true, scale, "screen"));
  PutPrimaryFirst(monitors);
  return IMGSEEK_OK;
}

}  // namespace imgseek::screen
