// What the decoder makes of an input, for the tool's explanations, the annotated copy and the
// PNG form of an edge map.
#pragma once

#include <optional>
#include <vector>

namespace imgseek::tool {

struct ImageSize {
  int width;
  int height;
};

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;                   // 1 grey or 3 RGB
  std::vector<unsigned char> pixels;  // row-major, top row first
};

// The size the library decodes the bytes to; nullopt when its decoder refuses them. Asked of
// the library itself (through the header of an edge map), so its guards against hostile files
// and its size ceiling apply, and no other decoder ever sees a file it refused. Inputs of 2^31
// bytes or more are not tried: the library takes 32-bit lengths.
std::optional<ImageSize> DecodedSize(const std::vector<unsigned char>& bytes);

// Colour pixels for drawing on, from a file the library has already decoded (DecodedSize); the
// formats whose conversions are unsafe in this stb_image are read in their own channels.
std::optional<Picture> DecodeForDrawing(const std::vector<unsigned char>& bytes);

// The grey pixels of a file the library has already decoded (DecodedSize), as its decoder reduces
// colour; empty if the decoder fails.
std::vector<unsigned char> DecodeGrey(const std::vector<unsigned char>& bytes);

// The pixels of a grey BMP that the library made.
std::optional<Picture> DecodeEdgeMap(const std::vector<unsigned char>& bmp);

// A PNG file of the picture; empty if the writer fails.
std::vector<unsigned char> EncodePng(const Picture& picture);

}  // namespace imgseek::tool
