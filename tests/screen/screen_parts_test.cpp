// The screen library's platform-free parts: pixel layouts to BGRA, the grab rectangle's check,
// monitor names and order, the desktop scale, and the session check.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/bgra_rows.h"
#include "screen/grab_area.h"
#include "screen/monitor_list.h"
#include "screen/screen_reason.h"
#include "screen/session_check.h"

namespace imgseek::screen {
namespace {

// The layout's masks stand in the order red, green, blue, and apply to the pixel read as one
// number; the last flag says that its most significant byte comes first. The bytes 0x08 0x84 with
// the flag off are 0x8408: R 16, G 32, B 8.
struct LayoutCase {
  const char* what;
  PixelLayout layout;
  std::vector<std::uint8_t> pixel;  // one pixel as it lies in memory
  std::uint8_t b, g, r;
};

// Narrow channels widen by repeating their top bits below: 5-bit 16 gives 16 * 8 + 16 / 4 = 132,
// and 6-bit 32 gives 32 * 4 + 32 / 16 = 130. That way the largest value reaches 255 and not 248 or
// 252.
TEST(BgraRows, EveryLayoutGivesTheSameColour) {
  // The colour B 0x12, G 0x34, R 0x56 in each layout a screen may use.
  const std::vector<LayoutCase> cases = {
      {"BGRX", {32, 0xff0000, 0xff00, 0xff, false}, {0x12, 0x34, 0x56, 0x00}, 0x12, 0x34, 0x56},
      {"BGRX, most significant byte first",
       {32, 0xff0000, 0xff00, 0xff, true},
       {0x00, 0x56, 0x34, 0x12},
       0x12,
       0x34,
       0x56},
      {"RGBX", {32, 0xff, 0xff00, 0xff0000, false}, {0x56, 0x34, 0x12, 0x00}, 0x12, 0x34, 0x56},
      {"XRGB as bytes X R G B",
       {32, 0xff00, 0xff0000, 0xff000000, false},
       {0x00, 0x56, 0x34, 0x12},
       0x12,
       0x34,
       0x56},
      // 5-6-5: R 31, G 63, B 0 widen to 255, 255, 0; R 16, G 32, B 8 to 132, 130, 66.
      {"565 white-yellow", {16, 0xf800, 0x07e0, 0x001f, false}, {0xe0, 0xff}, 0, 255, 255},
      {"565 middle", {16, 0xf800, 0x07e0, 0x001f, false}, {0x08, 0x84}, 66, 130, 132},
      {"565, most significant byte first",
       {16, 0xf800, 0x07e0, 0x001f, true},
       {0x84, 0x08},
       66,
       130,
       132},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(CanConvert(c.layout));
    // Three pixels in a row of a stride with padding, two rows: every one converts alike.
    const int bytes = c.layout.bitsPerPixel / 8, stride = 3 * bytes + 5;
    // The stride is 17 bytes for 32-bit pixels and 11 for 16-bit ones. Being odd, it starts the
    // second row off a pixel's alignment, and the 0xee padding would show up as a wrong colour if
    // rows were taken as packed.
    std::vector<std::uint8_t> source(2 * stride, 0xee);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        std::memcpy(&source[y * stride + x * bytes], c.pixel.data(), bytes);
    // The target's stride is 16 bytes while three pixels fill 12, so bytes 12 to 15 of a row
    // belong to no pixel and must keep their zero.
    std::vector<std::uint8_t> target(2 * 16, 0);
    ConvertToBgra(source.data(), stride, c.layout, 3, 2, target.data(), 16);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const std::uint8_t* out = &target[y * 16 + x * 4];
        EXPECT_EQ(c.b, out[0]);
        EXPECT_EQ(c.g, out[1]);
        EXPECT_EQ(c.r, out[2]);
        // The fourth byte is 255 even where the source holds 0 there or has no fourth byte at all.
        EXPECT_EQ(255, out[3]);
      }
      EXPECT_EQ(0, target[y * 16 + 12]) << "nothing written past the row";
    }
  }
}

// Each refused layout differs from the first in one respect: the byte order, the places of red and
// blue, or the pixel size.
TEST(BgraRows, OnlyBgrxNeedsNoConversion) {
  EXPECT_TRUE(IsBgrx({32, 0xff0000, 0xff00, 0xff, false}));
  EXPECT_FALSE(IsBgrx({32, 0xff0000, 0xff00, 0xff, true}));
  EXPECT_FALSE(IsBgrx({32, 0xff, 0xff00, 0xff0000, false}));
  EXPECT_FALSE(IsBgrx({16, 0xf800, 0x07e0, 0x001f, false}));
}

TEST(BgraRows, UnreadableLayoutsAreRefused) {
  EXPECT_FALSE(CanConvert({24, 0xff0000, 0xff00, 0xff, false}));      // packed 24-bit pixels
  EXPECT_FALSE(CanConvert({32, 0x3ff00000, 0xffc00, 0x3ff, false}));  // 10-bit channels
  // With an empty mask, red has no bits to be read from.
  EXPECT_FALSE(CanConvert({32, 0, 0xff00, 0xff, false}));
  EXPECT_FALSE(CanConvert({32, 0xf0f000, 0xff00, 0xff, false}));  // not one run of bits
  EXPECT_FALSE(CanConvert({16, 0xff0000, 0xff00, 0xff, false}));  // past 16 bits
}

TEST(BgraRows, SetOpaqueTouchesAlphaInsideTheRowsOnly) {
  std::vector<std::uint8_t> rows(2 * 12, 7);
  SetOpaque(rows.data(), 12, 2, 2);  // 2 pixels of a 3-pixel stride
  for (int y = 0; y < 2; ++y) {
    for (int i = 0; i < 12; ++i) {
      // Two pixels fill bytes 0 to 7, so only bytes 3 and 7 change. Byte 11 would be the alpha of
      // a third pixel, but lies beyond the width and keeps its 7.
      const bool alpha = i % 4 == 3 && i < 8;
      EXPECT_EQ(alpha ? 255 : 7, rows[y * 12 + i]) << "row " << y << " byte " << i;
    }
  }
}

// The area is compared only when the status is IMGSEEK_OK, so the refused cases leave it empty.
struct AreaCase {
  std::int32_t x, y, width, height;
  std::int32_t status;
  Rect area;
};

TEST(GrabArea, RectanglesInsideTheDesktopOnly) {
  // A virtual desktop reaching left of and above the primary monitor, as on Windows.
  const Rect desktop{-1920, -200, 3840, 1280};
  // The desktop spans x from -1920 to 1919 and y from -200 to 1079. The edge cases miss by one
  // pixel: 1911 + 10 = 1921 passes the right edge at 1920, and 1071 + 10 = 1081 the bottom edge at
  // 1080.
  const std::vector<AreaCase> cases = {
      {0, 0, 0, 0, IMGSEEK_OK, desktop},   // width 0: the whole desktop
      {5, 6, 0, -3, IMGSEEK_OK, desktop},  // its other fields ignored
      {-1920, -200, 3840, 1280, IMGSEEK_OK, desktop},
      {-1920, -200, 1, 1, IMGSEEK_OK, {-1920, -200, 1, 1}},
      {1919, 1079, 1, 1, IMGSEEK_OK, {1919, 1079, 1, 1}},
      {-1921, 0, 10, 10, IMGSEEK_INVALID_ARGUMENT, {}},
      {0, -201, 10, 10, IMGSEEK_INVALID_ARGUMENT, {}},
      {1911, 0, 10, 10, IMGSEEK_INVALID_ARGUMENT, {}},
      {0, 1071, 10, 10, IMGSEEK_INVALID_ARGUMENT, {}},
      {0, 0, -1, 10, IMGSEEK_INVALID_ARGUMENT, {}},
      {0, 0, 10, 0, IMGSEEK_INVALID_ARGUMENT, {}},
      {0, 0, 10, -5, IMGSEEK_INVALID_ARGUMENT, {}},
      {2147483000, 0, 2000, 10, IMGSEEK_INVALID_ARGUMENT, {}},  // x + width past 2^31
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.width) +
                 "x" + std::to_string(c.height));
    // The reason outlives a call, so without this a refused case would leave its text for the next
    // one and blur both checks below.
    ClearReason();
    Rect area{};
    ASSERT_EQ(c.status, ResolveGrabArea(desktop, c.x, c.y, c.width, c.height, area));
    if (c.status == IMGSEEK_OK) {
      EXPECT_EQ(c.area.x, area.x);
      EXPECT_EQ(c.area.y, area.y);
      EXPECT_EQ(c.area.width, area.width);
      EXPECT_EQ(c.area.height, area.height);
      EXPECT_STREQ("", LastReason());
    } else {
      EXPECT_STRNE("", LastReason());
    }
  }
}

// A name keeps at most 63 bytes, and a cut never splits a UTF-8 character, which would leave text
// that is not valid UTF-8.
TEST(MonitorList, NamesAreCutAtACharacterBoundary) {
  EXPECT_STREQ("DP-1", MakeMonitor(0, 0, 1, 1, true, 1.0, "DP-1").name);
  const std::string ascii(100, 'a');
  EXPECT_EQ(std::string(63, 'a'), MakeMonitor(0, 0, 1, 1, true, 1.0, ascii).name);
  // 62 ASCII bytes, then a 2-byte character that would end at byte 64: it goes whole.
  const std::string straddling = std::string(62, 'a') + "\xc3\xa9" + "b";
  // Bytes 63 and 64 form the character, so a plain cut at 63 would keep its first byte alone.
  EXPECT_EQ(std::string(62, 'a'), MakeMonitor(0, 0, 1, 1, true, 1.0, straddling).name);
  // Here 61 + 2 = 63 bytes, the longest name that stays whole.
  const std::string fitting = std::string(61, 'a') + "\xc3\xa9";
  EXPECT_EQ(fitting, MakeMonitor(0, 0, 1, 1, true, 1.0, fitting).name);
}

TEST(MonitorList, ThePrimaryComesFirstAndAloneIsPrimary) {
  std::vector<imgseek_monitor> monitors = {
      MakeMonitor(0, 0, 1, 1, false, 1.0, "a"), MakeMonitor(1, 0, 1, 1, false, 1.0, "b"),
      MakeMonitor(2, 0, 1, 1, true, 1.0, "c"), MakeMonitor(3, 0, 1, 1, false, 1.0, "d")};
  // The primary moves to the front and the others keep their order. Swapping it with the first
  // would give "cbad" instead.
  PutPrimaryFirst(monitors);
  std::string order;
  for (const imgseek_monitor& m : monitors) order += std::string(m.name) + (m.primary ? "*" : "");
  EXPECT_EQ("c*abd", order);

  std::vector<imgseek_monitor> none = {MakeMonitor(0, 0, 1, 1, false, 1.0, "a"),
                                       MakeMonitor(1, 0, 1, 1, false, 1.0, "b")};
  // With no monitor marked, the first one gets the mark, so that a list has a primary to rely on.
  PutPrimaryFirst(none);
  EXPECT_EQ(1, none[0].primary);
  EXPECT_EQ(0, none[1].primary);
}

// The scale is the Xft.dpi value over 96: 144 / 96 = 1.5 and 120 / 96 = 1.25. A value that is
// missing, negative or not a number gives 1, and the resource counts only where its name starts a
// line.
TEST(MonitorList, ScaleFromXftDpi) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"", 1.0},
      {"Xft.dpi:\t96\n", 1.0},
      {"Xft.dpi:\t144\n", 1.5},
      {"Xcursor.size:\t24\nXft.dpi:  192\nXft.hinting:\t1\n", 2.0},
      {"Xft.dpi:\t120.0\n", 1.25},
      {"Xft.dpi:", 1.0},
      {"Xft.dpi:\t-96\n", 1.0},
      {"Xft.dpi:\tlarge\n", 1.0},
      {"NotXft.dpi:\t192\n", 1.0},  // another resource whose name ends alike
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.second, ScaleOfResources(c.first)) << c.first;
}

// A display name in either of the first two arguments is enough, whatever the Wayland one says.
// Only when both fail does the third argument choose which reason is given.
TEST(SessionCheck, WithoutXTheReasonSaysWhatIsNeeded) {
  EXPECT_EQ(IMGSEEK_OK, CheckSessionOf(":3", nullptr, nullptr));
  EXPECT_EQ(IMGSEEK_OK, CheckSessionOf(nullptr, ":0", "wayland-0"));  // XWayland
  EXPECT_EQ(IMGSEEK_OK, CheckSessionOf("", ":0", nullptr));

  ClearReason();
  EXPECT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, CheckSessionOf(nullptr, "", "wayland-0"));
  const std::string wayland = LastReason();
  EXPECT_NE(std::string::npos, wayland.find("Wayland"));
  EXPECT_NE(std::string::npos, wayland.find("XWayland"));
  EXPECT_NE(std::string::npos, wayland.find("portal"));

  // Cleared so that the text left by the Wayland case cannot stand in for this one's.
  ClearReason();
  EXPECT_EQ(IMGSEEK_SCREEN_UNAVAILABLE, CheckSessionOf(nullptr, nullptr, nullptr));
  EXPECT_NE(std::string::npos, std::string(LastReason()).find("DISPLAY is not set"));
}

}  // namespace
}  // namespace imgseek::screen
