// The byte offsets of every field of the 1.1 structs, as the header's table, the docs and the
// examples in other languages declare them by hand: on Linux x86-64 and in both Windows DLLs.
// Header- only, for the Linux tests and the Windows client alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "imgseek.h"

namespace imgseek::layout {

struct Field {
  const char* name;
  std::size_t actual, expected;
};

// Pointers take 8 bytes on 64-bit builds and 4 on 32-bit Windows; the fields after the first
// pointer move accordingly, as the header's table says.
constexpr bool kWide = sizeof(void*) == 8;

#define IMGSEEK_AT(type, field, offset) \
  Field { #type "." #field, offsetof(type, field), offset }
#define IMGSEEK_SIZE(type, size) \
  Field { "sizeof " #type, sizeof(type), size }

inline std::vector<Field> Fields() {
  return {
      IMGSEEK_AT(imgseek_image, data, 0),
      IMGSEEK_AT(imgseek_image, length, 8),
      IMGSEEK_AT(imgseek_image, format, 16),
      IMGSEEK_AT(imgseek_image, width, 20),
      IMGSEEK_AT(imgseek_image, height, 24),
      IMGSEEK_AT(imgseek_image, stride, 28),
      IMGSEEK_SIZE(imgseek_image, 32),
      IMGSEEK_AT(imgseek_search_options, size, 0),
      IMGSEEK_AT(imgseek_search_options, threshold, 8),
      IMGSEEK_AT(imgseek_search_options, max_results, 16),
      IMGSEEK_AT(imgseek_search_options, max_overlap, 24),
      IMGSEEK_AT(imgseek_search_options, region_x, 32),
      IMGSEEK_AT(imgseek_search_options, region_y, 36),
      IMGSEEK_AT(imgseek_search_options, region_width, 40),
      IMGSEEK_AT(imgseek_search_options, region_height, 44),
      IMGSEEK_AT(imgseek_search_options, threads, 48),
      IMGSEEK_AT(imgseek_search_options, max_pixels, 56),
      IMGSEEK_AT(imgseek_search_options, mode, 64),
      IMGSEEK_AT(imgseek_search_options, mask_kind, 68),
      IMGSEEK_AT(imgseek_search_options, mask, 72),
      IMGSEEK_AT(imgseek_search_options, scales, kWide ? 80 : 76),
      IMGSEEK_AT(imgseek_search_options, scale_count, kWide ? 88 : 80),
      IMGSEEK_SIZE(imgseek_search_options, kWide ? 96 : 88),
      IMGSEEK_AT(imgseek_match, x, 0),
      IMGSEEK_AT(imgseek_match, y, 4),
      IMGSEEK_AT(imgseek_match, width, 8),
      IMGSEEK_AT(imgseek_match, height, 12),
      IMGSEEK_AT(imgseek_match, score, 16),
      IMGSEEK_AT(imgseek_match, scale, 24),
      IMGSEEK_SIZE(imgseek_match, 32),
      IMGSEEK_AT(imgseek_search_info, size, 0),
      IMGSEEK_AT(imgseek_search_info, best_score, 8),
      IMGSEEK_AT(imgseek_search_info, best_x, 16),
      IMGSEEK_AT(imgseek_search_info, best_y, 20),
      IMGSEEK_AT(imgseek_search_info, reason, 24),
      IMGSEEK_AT(imgseek_search_info, source_width, 120),
      IMGSEEK_AT(imgseek_search_info, source_height, 124),
      IMGSEEK_AT(imgseek_search_info, template_width, 128),
      IMGSEEK_AT(imgseek_search_info, template_height, 132),
      IMGSEEK_SIZE(imgseek_search_info, 136),
      IMGSEEK_AT(imgseek_edge_options, size, 0),
      IMGSEEK_AT(imgseek_edge_options, low, 8),
      IMGSEEK_AT(imgseek_edge_options, high, 16),
      IMGSEEK_AT(imgseek_edge_options, border, 24),
      IMGSEEK_AT(imgseek_edge_options, threads, 28),
      IMGSEEK_AT(imgseek_edge_options, max_pixels, 32),
      IMGSEEK_SIZE(imgseek_edge_options, 40),
  };
}

#undef IMGSEEK_AT
#undef IMGSEEK_SIZE

}  // namespace imgseek::layout
