// Generated inputs: a screenshot-like scene (flat panels, text, icons) and a photograph-like
// one (smooth shading, texture, noise), templates cut from them or from a different scene,
// and their encoded files.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

using Bytes = std::vector<unsigned char>;

struct Gray {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class SceneKind { Screenshot, Photo };
enum class FileFormat { Bmp, Png, Jpeg };

const char* Name(SceneKind kind);
const char* Name(FileFormat format);

Gray MakeScene(SceneKind kind, int width, int height, std::uint32_t seed);

// The size x size block at (x, y).
Gray Crop(const Gray& image, int x, int y, int size);

// Where a template of this size is cut from the scene: a spot with detail in it.
void TemplateSpot(SceneKind kind, int width, int height, int size, int& x, int& y);

Bytes Encode(const Gray& image, FileFormat format);

// The grey image as an RGBA PNG (R = G = B), the way a screenshot is saved.
Bytes EncodeRgbaPng(const Gray& image);

}  // namespace bench
