/*
 * Fills the root window with the seeded pattern, strip by strip: each strip is made as BGRA rows,
 * repacked to the root's pixel format and sent with a put-image request. A closing round trip
 * holds the caller until the server has handled the strips, so the connection may be dropped right
 * after.
 */
#include "paint_root.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen_pattern.h"

namespace imgseek::screen_test {

namespace {

const xcb_screen_t* FirstScreen(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

}  // namespace

bool IsDepth16(xcb_connection_t* connection) { return FirstScreen(connection)->root_depth == 16; }

std::string PaintRoot(xcb_connection_t* c, std::uint32_t seed) {
  const xcb_screen_t* screen = FirstScreen(c);
  const int depth = screen->root_depth;
  // Refused before anything is created on the server, so this return has nothing to free.
  if (depth != 16 && depth != 24 && depth != 32)
    return "the root's depth " + std::to_string(depth) + " is not painted";
  const bool coarse = depth == 16;
  const int bytes = coarse ? 2 : 4;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, screen->root, 0, nullptr);
  // Strips of at most 64 KB: under the core protocol's 256 KB request limit without BIG-REQUESTS.
  const int rowsPerStrip = std::max(1, 65536 / (width * bytes));
  std::vector<std::uint8_t> strip;
  // A 1920-pixel row at 4 bytes is 7680 bytes, so a strip holds 65536 / 7680 = 8 rows; the last
  // strip takes what is left.
  for (int top = 0; top < height; top += rowsPerStrip) {
    const int rows = std::min(rowsPerStrip, height - top);
    const std::vector<std::uint8_t> bgra = PatternRows(0, top, width, rows, seed, coarse);
    strip.assign(static_cast<std::size_t>(width) * rows * bytes, 0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * rows; ++i) {
      const std::uint8_t* p = &bgra[i * 4];
      if (coarse) {
        // B 66, G 130, R 132 become 8, 32 and 16, packed as 0x8408.
        const std::uint16_t value =
            static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
        std::memcpy(&strip[i * 2], &value, 2);  // the server's byte order is the client's here
      } else {
        strip[i * 4] = p[0], strip[i * 4 + 1] = p[1], strip[i * 4 + 2] = p[2], strip[i * 4 + 3] = 0;
      }
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, gc, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0,
                  static_cast<std::uint8_t>(depth), static_cast<std::uint32_t>(strip.size()),
                  strip.data());
  }
  xcb_free_gc(c, gc);
  // A round trip: every strip is drawn once the reply comes.
  xcb_generic_error_t* error = nullptr;
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &error));
  if (error != nullptr) {
    const int code = error->error_code;
    std::free(error);
    return "the X server refused a request (X error " + std::to_string(code) + ")";
  }
  // A broken connection can end the wait with neither reply nor error, so its own state is asked
  // last.
  return xcb_connection_has_error(c) ? "the connection failed" : "";
}

}  // namespace imgseek::screen_test
