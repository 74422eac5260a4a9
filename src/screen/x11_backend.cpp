// Capture on X11 through xcb: GetImage of the root window into an MIT-SHM segment, or as a plain
// reply where shared memory cannot be had.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "screen/bgra_rows.h"
#include "screen/screen_backend.h"
#include "screen/screen_reason.h"
#include "screen/session_check.h"
#include "screen/x11_monitors.h"
#include "screen/x11_shm_segment.h"

namespace imgseek::screen {

namespace {

// xcb allocates replies with malloc, so the smart pointers that hold them must release them with
// free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// The visuals are grouped by depth, so each depth's list is searched. The result points into the
// connection's setup data and is valid until the disconnect; null means the id is not listed.
const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen, xcb_visualid_t id) {
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == id) return visuals.data;
    }
  }
  return nullptr;
}

// Owns the connection from construction on. Describe must succeed before the first Grab, since it
// fills the pixel layout and row padding that the grabs compute with. A frame points into the
// shared segment, the kept plain reply or the conversion buffer, depending on the path taken and
// the layout.
class X11Backend final : public Backend {
 public:
  X11Backend(xcb_connection_t* connection, const xcb_screen_t* screen)
      : connection_(connection), screen_(screen) {}
  ~X11Backend() override {
    segment_.reset();  // detaches while the connection is there
    xcb_disconnect(connection_);
  }

  // The root's pixel layout, and whether shared memory is offered; false for a visual that
  // cannot be read (reason set).
  bool Describe() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    layout_.mostSignificantFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats)) {
      // Depth is not storage size: a root of depth 24 is commonly stored in 32 bits a pixel. The
      // server's format for that depth gives the real size and the row padding.
      if (formats.data->depth == screen_->root_depth) {
        layout_.bitsPerPixel = formats.data->bits_per_pixel;
        scanlinePad_ = formats.data->scanline_pad;
      }
    }
    const xcb_visualtype_t* visual = FindVisual(*screen_, screen_->root_visual);
    // TrueColor masks split a pixel straight into its channels; other classes would need a
    // colormap to be looked up.
    if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
      SetReason("the X screen's root visual is not TrueColor (depth %d)", screen_->root_depth);
      return false;
    }
    layout_.redMask = visual->red_mask, layout_.greenMask = visual->green_mask,
    layout_.blueMask = visual->blue_mask;
    if (!CanConvert(layout_)) {
      SetReason(
          "the X screen's pixels (depth %d, %d bits a pixel) are of a layout this library does not "
          "read",
          screen_->root_depth, layout_.bitsPerPixel);
      return false;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (shm != nullptr && shm->present) {
      // Presence alone is not enough: the extension must also answer a request before shared grabs
      // are tried.
      std::unique_ptr<xcb_shm_query_version_reply_t, FreeReply> version(
          xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
      useShm_ = version != nullptr;
    }
    return true;
  }

  // Asked of the server each time: RandR may have resized the root since the connection's setup.
  Rect Desktop() override {
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, screen_->root), nullptr));
    // Without an answer, the size from the connection's setup serves instead.
    if (!geometry) return {0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
    return {0, 0, geometry->width, geometry->height};
  }

  std::int32_t Monitors(std::vector<imgseek_monitor>& monitors) override {
    return ReadX11Monitors(connection_, *screen_, Desktop(), monitors);
  }

  std::int32_t Grab(const Rect& area, Frame& frame) override {
    const std::int32_t stride = Stride(area.width);
    // A failing GrabShared clears useShm_, so this grab and the later ones go to the plain
    // request.
    if (useShm_ && GrabShared(area, stride, frame)) return IMGSEEK_OK;
    return GrabPlain(area, stride, frame);
  }

 private:
  // Bytes in a row as the server lays it out, rounded up to its padding unit: 5 pixels of 24 bits
  // are 120 bits, which a pad of 32 makes 128, or 16 bytes. Both grab paths size and walk their
  // rows with this, so it must match the server's own layout.
  std::int32_t Stride(std::int32_t width) const {
    const std::int64_t bits = static_cast<std::int64_t>(width) * layout_.bitsPerPixel;
    const std::int64_t pad = scanlinePad_ > 0 ? scanlinePad_ : 32;
    return static_cast<std::int32_t>((bits + pad - 1) / pad * pad / 8);
  }

  // False to fall back to the plain request: the segment cannot be had or the server refuses
  // the shared request, which then is not tried again on this screen.
  bool GrabShared(const Rect& area, std::int32_t stride, Frame& frame) {
    const std::size_t size =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(area.height);
    if (!segment_) segment_.reset(new ShmSegment(connection_));
    // The probe overwrites the start of the segment, so it has to run before the real request
    // fills it. A verified segment skips it and saves two round trips.
    if (!segment_->Reserve(size) || (!segment_->verified() && !SegmentIsShared())) {
      useShm_ = false;
      return false;
    }
    xcb_generic_error_t* error = nullptr;
    // Waiting for the reply is also the synchronisation: the server has written the pixels by the
    // time it answers, so the memory is not read earlier. The plane mask ~0u asks for all bit
    // planes, and the casts fit the 16-bit fields of X requests.
    std::unique_ptr<xcb_shm_get_image_reply_t, FreeReply> reply(xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, screen_->root, static_cast<std::int16_t>(area.x),
                          static_cast<std::int16_t>(area.y), static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment_->id(), 0),
        &error));
    if (!reply) {
      // `error` is still null when the connection broke instead of the server refusing; free
      // accepts that.
      std::free(error);
      useShm_ = false;
      return false;
    }
    frame = Finish(segment_->memory(), stride, area);
    return true;
  }

  // A server on another machine may attach a segment of its own that happens to have our id;
  // so a new segment serves only once the server has written a pixel into it that a plain
  // request confirms (the memory first set to that pixel's complement).
  bool SegmentIsShared() {
    std::unique_ptr<xcb_get_image_reply_t, FreeReply> plain(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0, 1, 1, ~0u),
        nullptr));
    const std::size_t bytes = static_cast<std::size_t>(layout_.bitsPerPixel / 8);
    // The comparison below reads a whole pixel from the reply, so a shorter one ends the test
    // here.
    if (!plain || static_cast<std::size_t>(xcb_get_image_data_length(plain.get())) < bytes)
      return false;
    const std::uint8_t* pixel = xcb_get_image_data(plain.get());
    // The complement differs from the pixel in each byte, for example 0xDF where the pixel has
    // 0x20, so memory the server never wrote cannot match.
    for (std::size_t i = 0; i < bytes; ++i)
      segment_->memory()[i] = static_cast<std::uint8_t>(~pixel[i]);
    std::unique_ptr<xcb_shm_get_image_reply_t, FreeReply> shared(
        xcb_shm_get_image_reply(connection_,
                                xcb_shm_get_image(connection_, screen_->root, 0, 0, 1, 1, ~0u,
                                                  XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->id(), 0),
                                nullptr));
    // A reply alone proves nothing, since a server with another segment under this id would answer
    // too; the bytes must have arrived in this process's memory.
    if (!shared || std::memcmp(segment_->memory(), pixel, bytes) != 0) return false;
    segment_->set_verified();
    return true;
  }

  std::int32_t GrabPlain(const Rect& area, std::int32_t stride, Frame& frame) {
    xcb_generic_error_t* error = nullptr;
    // Kept in a member because, for BGRX, the returned frame points into this reply; it is freed
    // when the next plain grab replaces it.
    plain_.reset(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root,
                      static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                      static_cast<std::uint16_t>(area.width),
                      static_cast<std::uint16_t>(area.height), ~0u),
        &error));
    if (!plain_) {
      // A null reply with an error means the server refused the request; without one, the
      // connection itself is gone.
      if (error != nullptr) {
        SetReason("the X server refused GetImage of %d,%d %d x %d (X error %d)", area.x, area.y,
                  area.width, area.height, error->error_code);
        std::free(error);
      } else {
        SetReason("the connection to the X server failed during a grab");
      }
      return IMGSEEK_SCREEN_UNAVAILABLE;
    }
    const std::int64_t needed = static_cast<std::int64_t>(stride) * area.height;
    // Finish walks `stride` bytes for each row, so a short reply must be turned away before it
    // reads past the end.
    if (xcb_get_image_data_length(plain_.get()) < needed) {
      SetReason("the X server's GetImage reply holds fewer bytes than %d x %d pixels", area.width,
                area.height);
      return IMGSEEK_SCREEN_UNAVAILABLE;
    }
    frame = Finish(xcb_get_image_data(plain_.get()), stride, area);
    return IMGSEEK_OK;
  }

  // BGRX rows are made opaque where they lie; other layouts are converted into a buffer.
  Frame Finish(std::uint8_t* pixels, std::int32_t stride, const Rect& area) {
    if (IsBgrx(layout_)) {
      SetOpaque(pixels, stride, area.width, area.height);
      return {pixels, stride};
    }
    // The converted rows are packed at width * 4 bytes, without the server's padding, so the
    // frame's stride differs from the source's. The buffer is a member so that it outlives this
    // call and its memory can be reused by later grabs.
    converted_.resize(static_cast<std::size_t>(area.width) * 4 *
                      static_cast<std::size_t>(area.height));
    ConvertToBgra(pixels, stride, layout_, area.width, area.height, converted_.data(),
                  area.width * 4);
    return {converted_.data(), area.width * 4};
  }

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_;
  PixelLayout layout_;
  int scanlinePad_ = 32;
  // Set by Describe alone; the first failed shared grab clears it for the life of this backend.
  bool useShm_ = false;
  std::unique_ptr<ShmSegment> segment_;  // made at the first shared grab
  std::unique_ptr<xcb_get_image_reply_t, FreeReply> plain_;
  std::vector<std::uint8_t> converted_;
};

}  // namespace

std::int32_t OpenBackend(const char* display, std::unique_ptr<Backend>& backend) {
  // Checked before connecting, so that a session without X gets its own reason instead of a failed
  // connect.
  const std::int32_t session = CheckSession(display);
  if (session != IMGSEEK_OK) return session;
  int screenNumber = 0;
  xcb_connection_t* connection =
      xcb_connect(display != nullptr && display[0] != '\0' ? display : nullptr, &screenNumber);
  const char* shown = display != nullptr && display[0] != '\0' ? display : std::getenv("DISPLAY");
  // xcb_connect does not return null on failure but a connection in an error state, which still
  // has to be released with xcb_disconnect.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    SetReason("cannot connect to the X display '%s'", shown != nullptr ? shown : "");
    return IMGSEEK_SCREEN_UNAVAILABLE;
  }
  const xcb_screen_t* screen = nullptr;
  auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The roots can only be walked in order, so `i` counts up to the wanted screen's number.
  for (int i = 0; roots.rem > 0; xcb_screen_next(&roots), ++i) {
    if (i == screenNumber) screen = roots.data;
  }
  if (screen == nullptr) {
    xcb_disconnect(connection);
    SetReason("the X display '%s' has no screen %d", shown != nullptr ? shown : "", screenNumber);
    return IMGSEEK_SCREEN_UNAVAILABLE;
  }
  // Up to here no object owns the connection, so each failing path disconnects it by hand. Once
  // the backend exists its destructor does that, which is why the return after Describe has no
  // disconnect: a second one would free the connection twice.
  std::unique_ptr<X11Backend> x11(new (std::nothrow) X11Backend(connection, screen));
  if (!x11) {
    xcb_disconnect(connection);
    return IMGSEEK_OUT_OF_MEMORY;
  }
  if (!x11->Describe()) return IMGSEEK_SCREEN_UNAVAILABLE;
  backend = std::move(x11);
  return IMGSEEK_OK;
}

}  // namespace imgseek::screen
