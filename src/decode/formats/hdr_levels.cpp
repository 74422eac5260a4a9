#include "decode/formats/hdr_levels.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <memory>
#include <string>

#include "decode/decoder_allocator.h"

namespace imgseek {

HdrLevels::HdrLevels(bool colour)
    : colour_(colour), entries_(colour ? 256 : 766), values_(256 * entries_) {}

const std::uint8_t* HdrLevels::Learn(unsigned exponent) {
  // A flat file one pixel wide (the decoder reads widths below 8 flat), a pixel per entry.
  const std::string head =
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(entries_) + " +X 1\n";
  std::vector<unsigned char> file(head.begin(), head.end());
  for (unsigned i = 0; i < entries_; ++i) {
    // Grey: any split of the sum into three bytes gives the decoder the same integer sum.
    const unsigned r = std::min(i, 255u), g = std::min(i - r, 255u), b = i - r - g;
    const unsigned char pixel[4] = {static_cast<unsigned char>(colour_ ? i : r),
                                    static_cast<unsigned char>(colour_ ? i : g),
                                    static_cast<unsigned char>(colour_ ? i : b),
                                    static_cast<unsigned char>(exponent)};
    file.insert(file.end(), pixel, pixel + 4);
  }
  int width = 0, height = 0, channels = 0;
  const int request = colour_ ? 4 : 1;
  const std::unique_ptr<void, void (*)(void*)> decoded(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                            &channels, request),
      imgseek_decoder_free);
  if (!decoded || width != 1 || height != static_cast<int>(entries_)) return nullptr;
  const auto* pixels = static_cast<const std::uint8_t*>(decoded.get());
  std::uint8_t* values = &values_[exponent * entries_];
  // Colour: the three channels run through the same expression; the first one is kept.
  for (unsigned i = 0; i < entries_; ++i) values[i] = pixels[i * static_cast<unsigned>(request)];
  learnt_[exponent] = true;
  return values;
}

}  // namespace imgseek
