#include "annotate.h"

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

void DrawHit(Canvas& canvas, const Hit& hit, int rank, int w, int h) {
  const Colour& colour = kRankColours[(rank - 1) % kRankColours.size()];
  // The frame lies outside the placement so that the matched pixels stay visible: 2 pixels of
  // colour between 1-pixel black lines, readable on light and dark backgrounds alike.
  canvas.Frame(hit.x - 4, hit.y - 4, w + 8, h + 8, 1, kBlack);
  canvas.Frame(hit.x - 3, hit.y - 3, w + 6, h + 6, 2, colour);
  canvas.Frame(hit.x - 1, hit.y - 1, w + 2, h + 2, 1, kBlack);

  const std::string label = std::to_string(rank) + " " + hit.score;
  const int labelWidth = static_cast<int>(label.size()) * (kGlyphWidth + 1) * kFontScale - kFontScale +
                         2 * kLabelPadding;
  const int labelHeight = kGlyphHeight * kFontScale + 2 * kLabelPadding;
  int top = hit.y - 4 - labelHeight;                              // above the frame
  if (top < 0) top = hit.y + h + 4;                               // else below it
  if (top + labelHeight > canvas.height()) top = hit.y;           // else inside
  int left = hit.x - 4;
  if (left + labelWidth > canvas.width()) left = canvas.width() - labelWidth;
  if (left < 0) left = 0;
  canvas.Fill(left, top, labelWidth, labelHeight, colour);
  canvas.Text(left + kLabelPadding, top + kLabelPadding, label, kBlack);
}

}  // namespace

void DrawHits(Picture& picture, const std::vector<Hit>& hits, int templateWidth, int templateHeight) {
  Canvas canvas(picture);
  for (std::size_t i = hits.size(); i-- > 0;) {
    DrawHit(canvas, hits[i], static_cast<int>(i) + 1, templateWidth, templateHeight);
  }
}

}  // namespace imgseek::tool
