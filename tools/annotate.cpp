#include "annotate.h"

#include <algorithm>
#include <array>
#include <string>

#include "glyphs.h"

namespace imgseek::tool {

namespace {

using Colour = std::array<unsigned char, 3>;

constexpr Colour kBlack = {0, 0, 0};
// Rank 1 in green, the others in colours that stand out on most screens.
constexpr std::array<Colour, 5> kRankColours = {
    {{0, 230, 0}, {255, 150, 0}, {255, 0, 200}, {0, 200, 255}, {255, 255, 0}}};

constexpr int kFontScale = 2;  // 3 x 5 glyphs drawn as 6 x 10 pixels
constexpr int kLabelPadding = 2;

class Canvas {
 public:
  explicit Canvas(Picture& picture) : picture_(picture) {}

  void Fill(int left, int top, int width, int height, const Colour& colour) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) Set(x, y, colour);
    }
  }

  // A frame `thickness` pixels wide whose outer edge is the given rectangle.
  void Frame(int left, int top, int width, int height, int thickness, const Colour& colour) {
    Fill(left, top, width, thickness, colour);
    Fill(left, top + height - thickness, width, thickness, colour);
    Fill(left, top, thickness, height, colour);
    Fill(left + width - thickness, top, thickness, height, colour);
  }

  void Text(int left, int top, const std::string& text, const Colour& colour) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto rows = Glyph(text[i]);
      const int glyphLeft = left + static_cast<int>(i) * (kGlyphWidth + 1) * kFontScale;
      for (int r = 0; r < kGlyphHeight; ++r) {
        for (int c = 0; c < kGlyphWidth; ++c) {
          if ((rows[r] >> (kGlyphWidth - 1 - c)) & 1) {
            Fill(glyphLeft + c * kFontScale, top + r * kFontScale, kFontScale, kFontScale, colour);
          }
        }
      }
    }
  }

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

 private:
  void Set(int x, int y, const Colour& colour) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    unsigned char* pixel = &picture_.pixels[(static_cast<std::size_t>(y) * picture_.width + x) * 3];
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
  }

  Picture& picture_;
};

struct Box {
  int left, top, width, height;
  bool Overlaps(const Box& o) const {
    return left < o.left + o.width && o.left < left + width && top < o.top + o.height &&
           o.top < top + height;
  }
  // Whole rows of the label on the picture; a label wider than the picture is cut at its right.
  bool Inside(int canvasHeight) const { return top >= 0 && top + height <= canvasHeight; }
};

// The outer edge of a hit's frame.
Box FrameOf(const Hit& hit) { return {hit.x - 4, hit.y - 4, hit.width + 8, hit.height + 8}; }

void DrawFrame(Canvas& canvas, const Hit& hit, const Colour& colour) {
  const int w = hit.width, h = hit.height;
  // The frame lies outside the placement so that the matched pixels stay visible: 2 pixels of
  // colour between 1-pixel black lines, readable on light and dark backgrounds alike.
  canvas.Frame(hit.x - 4, hit.y - 4, w + 8, h + 8, 1, kBlack);
  canvas.Frame(hit.x - 3, hit.y - 3, w + 6, h + 6, 2, colour);
  canvas.Frame(hit.x - 1, hit.y - 1, w + 2, h + 2, 1, kBlack);
}

// Where the label of hits[i] goes: above its frame, below it, or inside the placement's top
// left, the first place that stays on the picture and covers no other hit's frame nor a label
// placed before (better hits choose first); when none is free, the first that fits.
Box PlaceLabel(const std::vector<Hit>& hits, std::size_t i, const std::vector<Box>& labels,
               int labelWidth, int labelHeight, int canvasWidth, int canvasHeight) {
  const Hit& hit = hits[i];
  const int h = hit.height;
  auto clampLeft = [&](int left) { return std::max(0, std::min(left, canvasWidth - labelWidth)); };
  const Box options[] = {
      {clampLeft(hit.x - 4), hit.y - 4 - labelHeight, labelWidth, labelHeight},
      {clampLeft(hit.x - 4), hit.y + h + 4, labelWidth, labelHeight},
      {clampLeft(hit.x), hit.y, labelWidth, labelHeight},
  };
  auto free = [&](const Box& box) {
    for (std::size_t j = 0; j < hits.size(); ++j)
      if (j != i && box.Overlaps(FrameOf(hits[j]))) return false;
    for (const Box& label : labels)
      if (box.Overlaps(label)) return false;
    return true;
  };
  for (const Box& box : options)
    if (box.Inside(canvasHeight) && free(box)) return box;
  for (const Box& box : options)
    if (box.Inside(canvasHeight)) return box;
  return options[2];
}

}  // namespace

void DrawHits(Picture& picture, const std::vector<Hit>& hits) {
  Canvas canvas(picture);
  auto colourOf = [](std::size_t i) { return kRankColours[i % kRankColours.size()]; };
  // Frames first, the best on top; then the labels, each on a black outline so that its colour
  // reads on any background.
  for (std::size_t i = hits.size(); i-- > 0;) DrawFrame(canvas, hits[i], colourOf(i));
  std::vector<Box> labels;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const std::string text = std::to_string(i + 1) + " " + hits[i].score;
    const int labelWidth = static_cast<int>(text.size()) * (kGlyphWidth + 1) * kFontScale -
                           kFontScale + 2 * kLabelPadding + 2;
    const int labelHeight = kGlyphHeight * kFontScale + 2 * kLabelPadding + 2;
    const Box box =
        PlaceLabel(hits, i, labels, labelWidth, labelHeight, canvas.width(), canvas.height());
    labels.push_back(box);
    canvas.Fill(box.left, box.top, box.width, box.height, kBlack);
    canvas.Fill(box.left + 1, box.top + 1, box.width - 2, box.height - 2, colourOf(i));
    canvas.Text(box.left + 1 + kLabelPadding, box.top + 1 + kLabelPadding, text, kBlack);
  }
}

}  // namespace imgseek::tool
