// An imgseek_image as one token of the case list, so that both sides hand the library the same
// description of the same bytes:
//   null                                                    a null imgseek_image pointer
//   <file>,<offset>,<length>,<format>,<width>,<height>,<stride>
// <file> holds the encoded image or the pixel buffer; "-" gives a null data pointer. <offset> is
// the byte of the file that data points at: 0, or the top row's for bottom-up rows (negative
// stride), near the end of the buffer. Header-only: the client is built by another compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imgseek.h"
#include "manifest_values.h"

namespace imgseek::fixtures {

struct ImageDescription {
  bool null = false;
  std::string file = "-";
  std::int64_t offset = 0, length = 0;
  std::int32_t format = IMGSEEK_ENCODED, width = 0, height = 0, stride = 0;
};

inline std::string FormatImage(const ImageDescription& d) {
  if (d.null) return "null";
  return d.file + "," + std::to_string(d.offset) + "," + std::to_string(d.length) + "," +
         std::to_string(d.format) + "," + std::to_string(d.width) + "," + std::to_string(d.height) +
         "," + std::to_string(d.stride);
}

inline bool ParseImage(const std::string& text, ImageDescription& d) {
  d = ImageDescription{};
  if (text == "null") {
    d.null = true;
    return true;
  }
  const std::vector<std::string> f = SplitFields(text, ',');
  if (f.size() != 7 || f[0].empty()) return false;
  d.file = f[0];
  return ParseInt64(f[1], d.offset) && ParseInt64(f[2], d.length) && ParseInt32(f[3], d.format) &&
         ParseInt32(f[4], d.width) && ParseInt32(f[5], d.height) && ParseInt32(f[6], d.stride) &&
         d.offset >= 0;
}

// The image over `bytes`, the file's contents (unused for "-"); false when the offset lies
// outside them.
inline bool ToImage(const ImageDescription& d, const std::vector<unsigned char>& bytes,
                    imgseek_image& image) {
  image = imgseek_image{};
  if (d.file != "-") {
    if (d.offset > static_cast<std::int64_t>(bytes.size())) return false;
    image.data = bytes.data() + d.offset;
  }
  image.length = d.length;
  image.format = d.format;
  image.width = d.width;
  image.height = d.height;
  image.stride = d.stride;
  return true;
}

}  // namespace imgseek::fixtures
