/*
 * Turns three kinds of answer into plain values that tests can compare with ==: search matches
 * become one text, while an edge map and a Canny BMP both become a GrayMap. The two map functions
 * yield the same packed, top-down rows, so their results compare directly. Failure comes back as
 * nullopt, which keeps it distinct from an empty text.
 */
#include "original_answers.h"

#include <cstdio>
#include <cstring>

#include "support/exports_call.h"

namespace imgseek::test {

std::optional<std::string> SearchAsMatchText(const imgseek_image& source,
                                             const imgseek_image& templ,
                                             const imgseek_search_options* options) {
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  const std::int32_t status = imgseek_search(&source, &templ, options, &matches, &count, nullptr);
  if (status != IMGSEEK_OK) return std::nullopt;
  std::string text;
  for (std::int32_t i = 0; i < count; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "%s%d,%d,%.4f", i == 0 ? "" : "|", matches[i].x,
                  matches[i].y, matches[i].score);
    text += entry;
  }
  // The entries are already copied into text, so the array can go.
  FreeMemory(matches);
  return text;
}

std::optional<GrayMap> EdgesMap(const imgseek_image& image, const imgseek_edge_options* options) {
  std::uint8_t* pixels = nullptr;
  GrayMap map;
  if (imgseek_edges(&image, options, &pixels, &map.width, &map.height) != IMGSEEK_OK)
    return std::nullopt;
  map.pixels.assign(
      pixels, pixels + static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height));
  FreeMemory(pixels);
  return map;
}

namespace {

// Little-endian: bytes 36 00 00 00 (hex) give 54. The caller must ensure that at + 3 is inside the
// file.
std::int32_t ReadInt32(const Bytes& file, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | file[at + static_cast<std::size_t>(i)];
  std::int32_t signedValue;
  std::memcpy(&signedValue, &value, sizeof value);
  return signedValue;
}

}  // namespace

std::optional<GrayMap> CannyBmpMap(const Bytes& file, double threshold1, double threshold2) {
  const CannyResult result = Canny(file, threshold1, threshold2);
  // 54 bytes are the 14-byte file header plus a 40-byte info header, so the reads below stay in
  // bounds.
  if (result.null || result.file.size() < 54) return std::nullopt;
  const Bytes& bmp = result.file;
  GrayMap map;
  const std::int32_t offset = ReadInt32(bmp, 10);
  map.width = ReadInt32(bmp, 18);
  const std::int32_t storedHeight = ReadInt32(bmp, 22);
  map.height = storedHeight < 0 ? -storedHeight : storedHeight;
  // BMP rows are padded to multiples of 4 bytes: width 5 takes 8.
  const std::size_t stride = (static_cast<std::size_t>(map.width) + 3) & ~std::size_t{3};
  if (map.width <= 0 || offset < 54 ||
      bmp.size() < static_cast<std::size_t>(offset) + stride * map.height)
    return std::nullopt;
  for (std::int32_t y = 0; y < map.height; ++y) {
    // A positive height means bottom row first: with height 3, y 0 reads stored row 2.
    const std::int32_t stored = storedHeight < 0 ? y : map.height - 1 - y;
    const unsigned char* row = bmp.data() + offset + static_cast<std::size_t>(stored) * stride;
    // Copies width bytes, not stride, to drop the padding.
    map.pixels.insert(map.pixels.end(), row, row + map.width);
  }
  return map;
}

}  // namespace imgseek::test
