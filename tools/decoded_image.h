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
  int channels = 0;                  // 1 grey or 3 RGB
  std::vector<unsigned char> pixels;  // row-major, top row first
};

// Decodes as the library does (one grey channel); nullopt when the bytes do not decode. Inputs
// of 2^31 bytes or more are not tried: the library takes 32-bit lengths.
std::optional<ImageSize> DecodedSize(const std::vector<unsigned char>& bytes);

// Decodes to 1 or 3 channels; nullopt when the bytes do not decode.
std::optional<Picture> DecodePicture(const std::vector<unsigned char>& bytes, int channels);

// A PNG file of the picture; empty if the writer fails.
std::vector<unsigned char> EncodePng(const Picture& picture);

}  // namespace imgseek::tool
