// Grabs from a real X server, which scripts/test-screen.sh starts (Xvfb) in the configurations it
// tests: with and without MIT-SHM, depth 24 and 16, one monitor or several made with
// `xrandr --setmonitor`. The test paints the whole root with a known pattern, so every grab has an
// exact expected answer. IMGSEEK_TEST_MONITORS gives the monitors the script made, in the order
// the library must list them: "x,y,w,h,name;..." (the first is the primary).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "imgseek.h"
#include "imgseek_screen.h"
#include "paint_root.h"
#include "screen_pattern.h"

namespace {

using imgseek::screen_test::PaintRoot;
using imgseek::screen_test::PatternRows;

// Each test gets its own painting connection and its own library screen. Pixels are checked
// against the pattern for seed_, so a test that repaints must go through Paint, or ExpectPattern
// compares with the old picture.
class X11Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    // xcb_connect returns a connection object even when it fails, so the error has to be asked for
    // on the next line. The null name makes it use DISPLAY.
    painter_ = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(0, xcb_connection_has_error(painter_))
        << "no X server at DISPLAY (run scripts/test-screen.sh)";
    // A 16-bit root cannot hold 8 bits a channel, so the expected bytes differ there; PatternRows
    // takes this flag to produce them.
    coarse_ = imgseek::screen_test::IsDepth16(painter_);
    // These sizes come from the setup data received at connect time and do not follow a later
    // resize, so width_ and height_ stay the original ones throughout a test.
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(painter_)).data;
    width_ = root->width_in_pixels, height_ = root->height_in_pixels, root_ = root->root;
    Paint(7);
    ASSERT_EQ(IMGSEEK_OK, imgseek_screen_open(nullptr, &screen_)) << imgseek_screen_last_reason();
  }
  void TearDown() override {
    imgseek_screen_close(screen_);
    xcb_disconnect(painter_);
  }

  // A failed ASSERT here leaves only Paint: the test is marked as failed, but its caller runs on.
  // PaintRoot returns an empty string on success.
  void Paint(std::uint32_t seed) {
    seed_ = seed;
    ASSERT_EQ("", PaintRoot(painter_, seed));
  }

  // The grab's pixels against the pattern over the same rectangle, row by row.
  void ExpectPattern(const imgseek_image& image, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h) {
    // Format and size come first because the row comparison below reads w * 4 bytes from each of h
    // rows.
    ASSERT_EQ(IMGSEEK_BGRA32, image.format);
    ASSERT_EQ(w, image.width);
    ASSERT_EQ(h, image.height);
    // Rows may be padded, so the grab is walked by its stride and the padding is not compared.
    ASSERT_GE(image.stride, w * 4);
    const std::vector<std::uint8_t> expected = PatternRows(x, y, w, h, seed_, coarse_);
    for (std::int32_t row = 0; row < h; ++row) {
      const auto* got = static_cast<const std::uint8_t*>(image.data) +
                        static_cast<std::ptrdiff_t>(row) * image.stride;
      // The expected rows are packed: for w = 64, row 2 starts at byte 2 * 64 * 4 = 512. The first
      // differing row ends the check.
      ASSERT_EQ(0, std::memcmp(got, &expected[static_cast<std::size_t>(row) * w * 4],
                               static_cast<std::size_t>(w) * 4))
          << "row " << row << " of the grab at " << x << "," << y << " " << w << " x " << h;
    }
  }

  xcb_connection_t* painter_ = nullptr;
  xcb_window_t root_ = 0;
  imgseek_screen* screen_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  std::uint32_t seed_ = 0;
  bool coarse_ = false;
};

// An all-zero rectangle asks for the whole desktop. The last check holds the library to an empty
// reason after a success.
TEST_F(X11Screen, TheWholeDesktopIsThePattern) {
  imgseek_image image{};
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, 0, 0, 0, 0, &image))
      << imgseek_screen_last_reason();
  ExpectPattern(image, 0, 0, width_, height_);
  EXPECT_STREQ("", imgseek_screen_last_reason());
}

TEST_F(X11Screen, RectanglesOfEveryShapeAndPlace) {
  struct Case {
    std::int32_t x, y, w, h;
  };
  // Growing and shrinking, so the shared segment is reused, regrown and reused again.
  const std::vector<Case> cases = {{0, 0, 1, 1},
                                   {13, 17, 64, 48},
                                   {0, 0, width_, 1},
                                   {0, 0, 1, height_},
                                   {width_ - 1, height_ - 1, 1, 1},
                                   {5, 9, width_ - 5, height_ - 9},
                                   {101, 57, 3, 300},
                                   {width_ / 2, height_ / 2, width_ / 2, height_ / 2}};
  for (const Case& c : cases) {
    imgseek_image image{};
    ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, c.x, c.y, c.w, c.h, &image))
        << imgseek_screen_last_reason();
    ExpectPattern(image, c.x, c.y, c.w, c.h);
  }
}

// The same screen and rectangle are used twice, so pixels kept from the first grab would still
// show seed 7 and fail against seed 8.
TEST_F(X11Screen, AGrabAfterTheScreenChangesShowsTheChange) {
  imgseek_image image{};
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, 20, 30, 200, 100, &image));
  ExpectPattern(image, 20, 30, 200, 100);
  Paint(8);
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, 20, 30, 200, 100, &image));
  ExpectPattern(image, 20, 30, 200, 100);
}

TEST_F(X11Screen, RectanglesOutsideTheDesktopAreRefused) {
  struct Case {
    std::int32_t x, y, w, h;
  };
  // Each case breaks one bound. At x = width_ - 9 a width of 10 ends at width_ + 1, one pixel too
  // far. A height of 0 beside a width of 10 is refused, although all zeros means the whole
  // desktop.
  const std::vector<Case> cases = {{-1, 0, 10, 10},         {0, -1, 10, 10},
                                   {width_ - 9, 0, 10, 10}, {0, height_ - 9, 10, 10},
                                   {0, 0, -4, 10},          {0, 0, 10, 0}};
  for (const Case& c : cases) {
    // The image starts with a non-null pointer, so the null check below proves that the refused
    // grab cleared it.
    imgseek_image image{&c, 1, 1, 1, 1, 1};
    EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_screen_grab(screen_, c.x, c.y, c.w, c.h, &image));
    EXPECT_EQ(nullptr, image.data);
    EXPECT_STRNE("", imgseek_screen_last_reason());
  }
}

TEST_F(X11Screen, TheSearchFindsAPieceInDesktopCoordinates) {
  // A 40 x 30 piece of the pattern, as the template, somewhere in each monitor and the desktop.
  imgseek_monitor* monitors = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_monitors(screen_, &monitors, &count));
  // The list is copied and the library's block released at once, so an ASSERT that leaves the loop
  // early cannot leak it.
  std::vector<imgseek_monitor> list(monitors, monitors + count);
  FreeMemory(monitors);
  // The whole root joins the list as one more entry, so the same loop also covers a search over
  // the full desktop.
  list.push_back({0, 0, width_, height_, 0, 1.0, "desktop"});
  for (const imgseek_monitor& m : list) {
    SCOPED_TRACE(m.name);
    // The match comes back relative to the grab, so the monitor's origin is added before
    // comparing. For a monitor at 640,0 of 640 x 480, px is 640 + 213 = 853 and the search must
    // report x = 213. The monitor must be large enough for the 40 x 30 piece to fit from there.
    const std::int32_t px = m.x + m.width / 3, py = m.y + m.height / 2;
    const std::vector<std::uint8_t> piece = PatternRows(px, py, 40, 30, seed_, coarse_);
    const imgseek_image templ{piece.data(), 0, IMGSEEK_BGRA32, 40, 30, 0};
    imgseek_image image{};
    ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, m.x, m.y, m.width, m.height, &image));
    imgseek_match* matches = nullptr;
    std::int32_t found = 0;
    ASSERT_EQ(IMGSEEK_OK, imgseek_search(&image, &templ, nullptr, &matches, &found, nullptr));
    ASSERT_GE(found, 1);
    EXPECT_EQ(px, m.x + matches[0].x);
    EXPECT_EQ(py, m.y + matches[0].y);
    EXPECT_GT(matches[0].score, 0.9999);
    FreeMemory(matches);
  }
}

// Without the variable, one primary monitor of the root's size is expected. Its empty name tells
// the caller not to compare names.
std::vector<imgseek_monitor> ExpectedMonitors(std::int32_t width, std::int32_t height) {
  const char* text = std::getenv("IMGSEEK_TEST_MONITORS");
  std::vector<imgseek_monitor> monitors;
  if (text == nullptr || text[0] == '\0') {
    monitors.push_back({0, 0, width, height, 1, 1.0, ""});
    return monitors;
  }
  std::stringstream all(text);
  std::string entry;
  while (std::getline(all, entry, ';')) {
    imgseek_monitor m{};
    char name[64] = {};
    // EXPECT is used because ASSERT needs a function returning void. The limit of 63 leaves room
    // for the terminating zero in name, and reading stops at white space, so names cannot contain
    // any.
    EXPECT_EQ(5,
              std::sscanf(entry.c_str(), "%d,%d,%d,%d,%63s", &m.x, &m.y, &m.width, &m.height, name))
        << entry;
    // All 64 bytes are copied, so the name field must be at least that large.
    std::memcpy(m.name, name, sizeof name);
    // The list is still empty only for the first entry, which makes that one the primary.
    m.primary = monitors.empty() ? 1 : 0;
    monitors.push_back(m);
  }
  return monitors;
}

TEST_F(X11Screen, MonitorsAreTheServersPrimaryFirst) {
  imgseek_monitor* monitors = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_monitors(screen_, &monitors, &count))
      << imgseek_screen_last_reason();
  const std::vector<imgseek_monitor> expected = ExpectedMonitors(width_, height_);
  // The counts must agree before the loop, which uses count to index expected.
  ASSERT_EQ(static_cast<std::int32_t>(expected.size()), count);
  for (std::int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(monitors[i].name);
    EXPECT_EQ(expected[i].x, monitors[i].x);
    EXPECT_EQ(expected[i].y, monitors[i].y);
    EXPECT_EQ(expected[i].width, monitors[i].width);
    EXPECT_EQ(expected[i].height, monitors[i].height);
    EXPECT_EQ(expected[i].primary, monitors[i].primary);
    EXPECT_DOUBLE_EQ(1.0, monitors[i].scale);
    if (expected[i].name[0] != 0) {
      EXPECT_STREQ(expected[i].name, monitors[i].name);
    }
  }
  FreeMemory(monitors);
}

// A scale of 1 stands for 96 dpi: 144 / 96 = 1.5 and 192 / 96 = 2. The screen is already open when
// the property changes, so the library must pick up the new value afterwards.
TEST_F(X11Screen, TheScaleIsTheDesktopsXftDpi) {
  const auto setResources = [&](const std::string& text) {
    xcb_change_property(painter_, XCB_PROP_MODE_REPLACE, root_, XCB_ATOM_RESOURCE_MANAGER,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(text.size()), text.data());
    // The property change is only queued on this connection. Waiting for a reply to a later
    // request proves the server has handled it before the library asks over its own connection.
    std::free(xcb_get_input_focus_reply(painter_, xcb_get_input_focus(painter_), nullptr));
  };
  // The first text puts another resource ahead of Xft.dpi, so the value must be found on a later
  // line too.
  for (const auto& [resources, scale] : std::vector<std::pair<std::string, double>>{
           {"Xft.antialias:\t1\nXft.dpi:\t144\n", 1.5}, {"Xft.dpi:\t192\n", 2.0}}) {
    setResources(resources);
    imgseek_monitor* monitors = nullptr;
    std::int32_t count = 0;
    ASSERT_EQ(IMGSEEK_OK, imgseek_screen_monitors(screen_, &monitors, &count));
    for (std::int32_t i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(scale, monitors[i].scale);
    FreeMemory(monitors);
  }
  // The property lives on the server and would outlast this test; the monitor list test expects a
  // scale of 1.
  xcb_delete_property(painter_, root_, XCB_ATOM_RESOURCE_MANAGER);
  std::free(xcb_get_input_focus_reply(painter_, xcb_get_input_focus(painter_), nullptr));
}

TEST_F(X11Screen, ARootResizedAfterTheOpenIsSeen) {
  // RandR resizes the root under an open screen; the whole-desktop grab follows it. xrandr does
  // it as a user would: Xvfb's one output off, a smaller root, then all as it was.
  const char* monitors = std::getenv("IMGSEEK_TEST_MONITORS");
  if (monitors != nullptr && monitors[0] != '\0')
    GTEST_SKIP() << "the output carries the script's monitors";
  const std::string smaller = std::to_string(width_ - 100) + "x" + std::to_string(height_ - 50);
  const std::string whole = std::to_string(width_) + "x" + std::to_string(height_);
  // Turning the only output off reports a BadValue (no size fits no output) but turns it off.
  ASSERT_EQ(
      0, std::system(("xrandr --output screen --off 2>/dev/null; xrandr --fb " + smaller).c_str()));
  imgseek_image image{};
  // Both grabs run while the root is small, and their results are kept until it has been restored.
  // Checking them here could leave the test early and hand later tests a shrunken root.
  const std::int32_t status = imgseek_screen_grab(screen_, 0, 0, 0, 0, &image);
  // The next grab overwrites image, so the sizes are kept in a copy. Only its width and height are
  // read later, not its pixels.
  const imgseek_image shrunk = image;
  // The rectangle ends at width_ - 50: inside the original root, but past the smaller one, which
  // ends at width_ - 100.
  const std::int32_t outside = imgseek_screen_grab(screen_, width_ - 60, 0, 10, 10, &image);
  // Size first, then the output; the grab below checks what came of it.
  std::system(("xrandr --fb " + whole + " 2>/dev/null; xrandr --output screen --mode " + whole +
               " --pos 0x0 2>/dev/null")
                  .c_str());
  ASSERT_EQ(IMGSEEK_OK, status) << imgseek_screen_last_reason();
  EXPECT_EQ(width_ - 100, shrunk.width);
  EXPECT_EQ(height_ - 50, shrunk.height);
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, outside) << "a place cut off by the resize";
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, 0, 0, 0, 0, &image));
  EXPECT_EQ(width_, image.width);
  EXPECT_EQ(height_, image.height);
}

TEST_F(X11Screen, ScreensOpenedTogetherGrabAlike) {
  imgseek_screen* second = nullptr;
  // The fixture's screen was opened with null; this one names the same display outright.
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_open(std::getenv("DISPLAY"), &second));
  imgseek_image a{}, b{};
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(screen_, 3, 4, 50, 60, &a));
  // Both grabs are made before either is compared, so a second grab that disturbed the first one's
  // pixels would show.
  ASSERT_EQ(IMGSEEK_OK, imgseek_screen_grab(second, 3, 4, 50, 60, &b));
  EXPECT_NE(a.data, b.data) << "each screen owns its buffer";
  ExpectPattern(a, 3, 4, 50, 60);
  ExpectPattern(b, 3, 4, 50, 60);
  imgseek_screen_close(second);
}

}  // namespace
