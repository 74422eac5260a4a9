// The screen DLL under wine, on the X server that scripts/test-screen.sh started and painted
// (seed in argv[1]): wine's screen is that server's root, so the GDI path must grab the pattern.
// Linked against both import libraries (imgseek_screen's and the core's), so the exports'
// names, ordinals and calling convention are those a Windows program binds to; the monitor list
// is released with the core's FreeMemory, across the two DLLs.
//   imgseek_windows_screen_client.exe SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imgseek.h"
#include "imgseek_screen.h"
#include "screen_pattern.h"

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s (reason: %s)\n", what.c_str(), imgseek_screen_last_reason());
  }
}

bool SameAsPattern(const imgseek_image& image, std::int32_t x, std::int32_t y, std::uint32_t seed) {
  const std::vector<std::uint8_t> expected =
      imgseek::screen_test::PatternRows(x, y, image.width, image.height, seed);
  for (std::int32_t row = 0; row < image.height; ++row) {
    const auto* got = static_cast<const std::uint8_t*>(image.data) +
                      static_cast<std::ptrdiff_t>(row) * image.stride;
    if (std::memcmp(got, &expected[static_cast<std::size_t>(row) * image.width * 4],
                    static_cast<std::size_t>(image.width) * 4) != 0) {
      std::printf("row %d of the grab at %d,%d differs\n", row, x, y);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: imgseek_windows_screen_client SEED\n", stderr);
    return 2;
  }
  const std::uint32_t seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  imgseek_screen* screen = nullptr;
  Check(imgseek_screen_open(":0", &screen) == IMGSEEK_INVALID_ARGUMENT && screen == nullptr,
        "a display name is refused on Windows");
  const std::int32_t opened = imgseek_screen_open(nullptr, &screen);
  Check(opened == IMGSEEK_OK && screen != nullptr, "the desktop opens");
  if (opened != IMGSEEK_OK) {
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }

  imgseek_monitor* monitors = nullptr;
  std::int32_t count = 0;
  Check(imgseek_screen_monitors(screen, &monitors, &count) == IMGSEEK_OK && count >= 1,
        "monitors are listed");
  std::int32_t right = 0, bottom = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const imgseek_monitor& m = monitors[i];
    std::printf("monitor %d: %d,%d %dx%d primary %d scale %g %s\n", i + 1, m.x, m.y, m.width,
                m.height, m.primary, m.scale, m.name);
    Check(m.primary == (i == 0 ? 1 : 0), "the primary first, alone");
    Check(m.scale >= 1.0, "a scale of 1 or more");
    if (m.x + m.width > right) right = m.x + m.width;
    if (m.y + m.height > bottom) bottom = m.y + m.height;
  }
  FreeMemory(monitors);  // the core's FreeMemory, for the screen DLL's block

  imgseek_image image{};
  Check(imgseek_screen_grab(screen, 0, 0, 0, 0, &image) == IMGSEEK_OK,
        "the whole desktop is grabbed");
  Check(image.format == IMGSEEK_BGRA32 && image.width == right && image.height == bottom,
        "the desktop's grab is the monitors' size, BGRA");
  Check(image.data != nullptr && SameAsPattern(image, 0, 0, seed),
        "the desktop's pixels are the X server's");

  const std::int32_t shapes[][4] = {{0, 0, 1, 1},
                                    {13, 17, 64, 48},
                                    {right - 1, bottom - 1, 1, 1},
                                    {5, 9, right - 5, bottom - 9},
                                    {101, 57, 3, 200}};
  for (const auto& s : shapes) {
    const std::string what = "the grab of " + std::to_string(s[0]) + "," + std::to_string(s[1]) +
                             " " + std::to_string(s[2]) + "x" + std::to_string(s[3]);
    const bool grabbed = imgseek_screen_grab(screen, s[0], s[1], s[2], s[3], &image) == IMGSEEK_OK;
    Check(grabbed && image.width == s[2] && image.height == s[3] &&
              SameAsPattern(image, s[0], s[1], seed),
          what);
  }
  Check(imgseek_screen_grab(screen, right - 5, 0, 10, 10, &image) == IMGSEEK_INVALID_ARGUMENT &&
            image.data == nullptr,
        "a rectangle past the desktop is refused");

  // The search on the grab finds a piece of the pattern where it was drawn.
  const std::int32_t px = right / 3, py = bottom / 2;
  const std::vector<std::uint8_t> piece = imgseek::screen_test::PatternRows(px, py, 40, 30, seed);
  const imgseek_image templ{piece.data(), 0, IMGSEEK_BGRA32, 40, 30, 0};
  Check(imgseek_screen_grab(screen, 0, 0, 0, 0, &image) == IMGSEEK_OK,
        "the desktop is grabbed again");
  imgseek_match* matches = nullptr;
  std::int32_t found = 0;
  const std::int32_t status = imgseek_search(&image, &templ, nullptr, &matches, &found, nullptr);
  Check(status == IMGSEEK_OK && found >= 1 && matches[0].x == px && matches[0].y == py,
        "the search finds the piece");
  FreeMemory(matches);

  imgseek_screen_close(screen);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
