// Draws the bundled sample images: a desktop-like scene (desktop.png, 640 x 400) and an icon
// cut from it (icon.png). The same icon sits twice more in the scene on other backgrounds
// (a window's toolbar and the taskbar), so a search finds one exact copy (score 1.0000) and
// two near ones. For the search modes: the desktop as a 150 % screen shows it
// (desktop-150.png, 960 x 600), and a row of "OK" buttons in four colourings whose grey
// pictures are alike (buttons.png) with the yellow-on-blue one cut out (button.png). Everything
// is computed from integer formulas and a fixed-seed generator, so every run writes the same
// bytes.
//   imgseek_make_samples OUTPUT_DIR
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "decoded_image.h"
#include "file_io.h"
#include "tool_error.h"

namespace {

using imgseek::tool::Picture;

struct Rgb {
  int r, g, b;
};

class Scene {
 public:
  Scene(int width, int height) {
    picture_.width = width;
    picture_.height = height;
    picture_.channels = 3;
    picture_.pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
  }

  void Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    unsigned char* p = &picture_.pixels[(static_cast<std::size_t>(y) * picture_.width + x) * 3];
    p[0] = static_cast<unsigned char>(Clamp(c.r));
    p[1] = static_cast<unsigned char>(Clamp(c.g));
    p[2] = static_cast<unsigned char>(Clamp(c.b));
  }

  void Fill(int left, int top, int w, int h, Rgb c) {
    for (int y = top; y < top + h; ++y)
      for (int x = left; x < left + w; ++x) Set(x, y, c);
  }

  // Top-to-bottom blend from `from` to `to`.
  void VerticalGradient(int left, int top, int w, int h, Rgb from, Rgb to) {
    for (int y = 0; y < h; ++y) {
      const Rgb c{from.r + (to.r - from.r) * y / h, from.g + (to.g - from.g) * y / h,
                  from.b + (to.b - from.b) * y / h};
      Fill(left, top + y, w, 1, c);
    }
  }

  Picture Crop(int left, int top, int w, int h) const {
    Picture out;
    out.width = w;
    out.height = h;
    out.channels = 3;
    for (int y = top; y < top + h; ++y) {
      const unsigned char* row =
          &picture_.pixels[(static_cast<std::size_t>(y) * picture_.width + left) * 3];
      out.pixels.insert(out.pixels.end(), row, row + w * 3);
    }
    return out;
  }

  const Picture& picture() const { return picture_; }

 private:
  static int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
  Picture picture_;
};

// A fixed-seed linear congruential generator (the constants of Numerical Recipes).
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  int Next(int bound) {
    state_ = state_ * 1664525u + 922766u;
    return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(bound));
  }

 private:
  std::uint32_t state_;
};

void Wallpaper(Scene& scene, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A diagonal blue-to-teal blend with broad, soft waves.
      const int wave = (((x * 3 + y * 5) / 7) % 64);
      const int soft = wave < 32 ? wave : 63 - wave;
      scene.Set(x, y, {20 + x / 16 + soft / 2, 60 + y / 5 + soft, 120 + x / 8 - y / 10});
    }
  }
}

// Lines of "text": dark bars of varying length, as words on a page.
void TextLines(Scene& scene, Lcg& random, int left, int top, int width, int lines, Rgb ink) {
  for (int line = 0; line < lines; ++line) {
    int x = left;
    const int y = top + line * 12;
    while (true) {
      const int word = 6 + random.Next(30);
      if (x + word > left + width) break;
      scene.Fill(x, y, word, 5, ink);
      x += word + 4 + random.Next(3);
    }
  }
}

// Icons are drawn only inside their shape, so the background shows at their corners.
void GlobeIcon(Scene& scene, int left, int top) {
  const int cx = left + 16, cy = top + 16;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = left + x - cx, dy = top + y - cy;
      const int d2 = dx * dx + dy * dy;
      if (d2 > 15 * 15) continue;
      Rgb c{30 + 3 * (15 - dy), 90 + 4 * (15 - dy), 200 + 3 * dx};           // shaded sea
      const bool land = ((dx + 4) * (dx + 4) + (dy + 5) * (dy + 5) < 40) ||  // continents
                        ((dx - 5) * (dx - 5) + (dy - 4) * (dy - 4) < 30) ||
                        (dx > -9 && dx < -3 && dy > 3 && dy < 9);
      if (land) c = {40 + 2 * dy, 170 - 2 * dx, 60};
      if (d2 > 13 * 13) c = {10, 30, 70};                                      // rim
      if ((dx + 6) * (dx + 6) + (dy + 7) * (dy + 7) < 5) c = {235, 245, 255};  // highlight
      scene.Set(left + x, top + y, c);
    }
  }
}

void FolderIcon(Scene& scene, int left, int top) {
  scene.Fill(left + 2, top + 6, 12, 4, {200, 150, 40});
  scene.VerticalGradient(left + 2, top + 9, 28, 19, {250, 210, 80}, {210, 150, 30});
  scene.Fill(left + 2, top + 27, 28, 1, {120, 80, 10});
}

void DocumentIcon(Scene& scene, int left, int top) {
  scene.Fill(left + 6, top + 2, 20, 28, {90, 90, 90});
  scene.Fill(left + 7, top + 3, 18, 26, {250, 250, 245});
  for (int line = 0; line < 6; ++line)
    scene.Fill(left + 9, top + 7 + line * 3, 8 + (line * 5) % 7, 1, {60, 60, 140});
}

void TrashIcon(Scene& scene, int left, int top) {
  scene.Fill(left + 8, top + 4, 16, 3, {150, 150, 160});
  scene.VerticalGradient(left + 9, top + 8, 14, 21, {210, 210, 220}, {120, 120, 135});
  for (int bar = 0; bar < 3; ++bar) scene.Fill(left + 12 + bar * 4, top + 11, 1, 15, {80, 80, 95});
}

void Window(Scene& scene, Lcg& random, int left, int top, int w, int h, const char* accent) {
  const bool blue = std::string(accent) == "blue";
  scene.Fill(left - 1, top - 1, w + 2, h + 2, {40, 40, 50});
  scene.VerticalGradient(left, top, w, 22, blue ? Rgb{70, 120, 210} : Rgb{90, 170, 90},
                         blue ? Rgb{30, 70, 160} : Rgb{40, 110, 50});
  TextLines(scene, random, left + 8, top + 8, 90, 1, {235, 235, 245});  // the title
  for (int b = 0; b < 3; ++b)
    scene.Fill(left + w - 18 - b * 18, top + 5, 12, 12,
               {220, 220 - 60 * (b == 0), 220 - 60 * (b == 0)});
  scene.Fill(left, top + 22, w, 40, {225, 225, 230});  // toolbar
  scene.Fill(left, top + 62, w, h - 62, {252, 252, 252});
  TextLines(scene, random, left + 12, top + 72, w - 24, (h - 80) / 12, {50, 50, 60});
}

void Taskbar(Scene& scene, Lcg& random, int width, int height) {
  scene.VerticalGradient(0, height - 36, width, 36, {60, 62, 70}, {30, 32, 38});
  scene.Fill(6, height - 30, 60, 24, {40, 150, 70});
  TextLines(scene, random, 14, height - 21, 44, 1, {240, 250, 240});
  TextLines(scene, random, width - 60, height - 21, 48, 1, {220, 220, 220});  // the clock
}

}  // namespace

// The picture enlarged by num / den, each pixel taken from the one it falls on (as a screen at
// that scale shows pixel art).
Picture Enlarged(const Picture& in, int num, int den) {
  Picture out;
  out.width = in.width * num / den;
  out.height = in.height * num / den;
  out.channels = 3;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const unsigned char* p =
          &in.pixels[(static_cast<std::size_t>(y * den / num) * in.width + x * den / num) * 3];
      std::copy(p, p + 3, &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3]);
    }
  return out;
}

// One 64 x 32 button at (left, top): `face` with "OK" in `ink`, a one-pixel border of the ink
// at half strength. The four colourings differ in hue while their grey pictures are the same
// up to brightness and contrast, which grey correlation ignores.
void Button(Scene& scene, int left, int top, Rgb face, Rgb ink) {
  scene.Fill(left, top, 64, 32, face);
  const Rgb edge{(face.r + ink.r) / 2, (face.g + ink.g) / 2, (face.b + ink.b) / 2};
  scene.Fill(left, top, 64, 1, edge), scene.Fill(left, top + 31, 64, 1, edge);
  scene.Fill(left, top, 1, 32, edge), scene.Fill(left + 63, top, 1, 32, edge);
  // O: a ring of 3-pixel strokes.
  scene.Fill(left + 14, top + 8, 14, 3, ink), scene.Fill(left + 14, top + 21, 14, 3, ink);
  scene.Fill(left + 14, top + 8, 3, 16, ink), scene.Fill(left + 25, top + 8, 3, 16, ink);
  // K: a stem and two diagonals.
  scene.Fill(left + 34, top + 8, 3, 16, ink);
  for (int i = 0; i < 8; ++i) {
    scene.Fill(left + 37 + i, top + 15 - i, 3, 2, ink);
    scene.Fill(left + 37 + i, top + 16 + i, 3, 2, ink);
  }
}

Scene Buttons() {
  // Room above the buttons for the tool's labels.
  Scene scene(304, 72);
  scene.Fill(0, 0, 304, 72, {200, 200, 200});
  Button(scene, 8, 28, {30, 60, 190}, {240, 220, 40});    // yellow on blue: the template
  Button(scene, 80, 28, {10, 10, 10}, {230, 40, 30});     // red on black
  Button(scene, 152, 28, {30, 60, 190}, {40, 200, 60});   // green on blue
  Button(scene, 224, 28, {30, 60, 190}, {240, 220, 40});  // yellow on blue again
  return scene;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: imgseek_make_samples OUTPUT_DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  constexpr int kWidth = 640, kHeight = 400;
  constexpr int kIconLeft = 20, kIconTop = 100;  // the desktop globe that icon.png is cut from

  Scene scene(kWidth, kHeight);
  Lcg random(20240601u);
  Wallpaper(scene, kWidth, kHeight);
  FolderIcon(scene, 20, 20);
  GlobeIcon(scene, kIconLeft, kIconTop);
  DocumentIcon(scene, 20, 180);
  TrashIcon(scene, 20, 260);
  for (int label = 0; label < 4; ++label)
    TextLines(scene, random, 16, 56 + label * 80, 40, 1, {240, 240, 240});

  Window(scene, random, 300, 150, 300, 190, "green");
  Window(scene, random, 110, 40, 360, 230, "blue");
  // The toolbar of the front window: document, folder, globe on light grey.
  DocumentIcon(scene, 120, 66);
  FolderIcon(scene, 160, 66);
  GlobeIcon(scene, 200, 66);
  // The taskbar: folder and globe on dark grey.
  Taskbar(scene, random, kWidth, kHeight);
  FolderIcon(scene, 80, kHeight - 34);
  GlobeIcon(scene, 120, kHeight - 34);

  try {
    imgseek::tool::WriteOutput(dir + "/desktop-150.png",
                               imgseek::tool::EncodePng(Enlarged(scene.picture(), 3, 2)));
    const Scene buttons = Buttons();
    imgseek::tool::WriteOutput(dir + "/buttons.png", imgseek::tool::EncodePng(buttons.picture()));
    imgseek::tool::WriteOutput(dir + "/button.png",
                               imgseek::tool::EncodePng(buttons.Crop(8, 28, 64, 32)));
    imgseek::tool::WriteOutput(dir + "/desktop.png", imgseek::tool::EncodePng(scene.picture()));
    imgseek::tool::WriteOutput(dir + "/icon.png",
                               imgseek::tool::EncodePng(scene.Crop(kIconLeft, kIconTop, 32, 32)));
  } catch (const imgseek::tool::InputError& error) {
    std::fprintf(stderr, "imgseek_make_samples: %s\n", error.what());
    return 2;
  }
  return 0;
}
