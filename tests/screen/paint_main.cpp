// imgseek_screen_paint SEED: paints the test pattern over the whole root window of $DISPLAY and
// exits (the pixels stay), for the tests that grab from another process (the tool, Python, wine).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xcb/xcb.h>

#include "paint_root.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: imgseek_screen_paint SEED\n", stderr);
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fputs("imgseek_screen_paint: cannot connect to $DISPLAY\n", stderr);
    return 2;
  }
  const std::string fault = imgseek::screen_test::PaintRoot(
      connection, static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)));
  xcb_disconnect(connection);
  if (!fault.empty()) {
    std::fprintf(stderr, "imgseek_screen_paint: %s\n", fault.c_str());
    return 1;
  }
  return 0;
}
