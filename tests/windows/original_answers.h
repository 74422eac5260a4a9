// The 1.1 calls in the shape of the original exports' answers, for the writer's cross-checks:
// with default options imgseek_search answers exactly MatchTemplateBytes' text, and imgseek_edges
// with the zero border holds exactly the pixels of GetCannyBmp's file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imgseek.h"
#include "support/image_files.h"

namespace imgseek::test {

// "x,y,score|..." as MatchTemplateBytes writes it, or nullopt for any status but IMGSEEK_OK.
std::optional<std::string> SearchAsMatchText(const imgseek_image& source,
                                             const imgseek_image& templ,
                                             const imgseek_search_options* options);

struct GrayMap {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // top row first, packed
  bool operator==(const GrayMap& other) const {
    return width == other.width && height == other.height && pixels == other.pixels;
  }
};

// imgseek_edges' map, or nullopt for any status but IMGSEEK_OK.
std::optional<GrayMap> EdgesMap(const imgseek_image& image, const imgseek_edge_options* options);

// The rows of GetCannyBmp's file, or nullopt for a null result or a file not laid out as an
// 8-bit BMP.
std::optional<GrayMap> CannyBmpMap(const Bytes& file, double threshold1, double threshold2);

}  // namespace imgseek::test
