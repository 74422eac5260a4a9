#include "decode/formats/hdr_levels.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decode/decoder_allocator.h"

namespace imgseek {
namespace {

constexpr unsigned kGreyEntries = 766, kColourEntries = 256;

struct LearntLevels {
  std::atomic<bool> learnt[2][256] = {};
  std::uint8_t grey[256][kGreyEntries] = {};
  std::uint8_t colour[256][kColourEntries] = {};
  std::mutex learning;
};

LearntLevels& Levels() {
  static LearntLevels levels;
  return levels;
}

// Decodes a flat file one pixel wide (the decoder reads widths below 8 flat), a pixel per entry,
// into `values`.
bool Learn(bool colour, unsigned exponent, std::uint8_t* values) {
  const unsigned entries = colour ? kColourEntries : kGreyEntries;
  const std::string head =
      "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(entries) + " +X 1\n";
  std::vector<unsigned char> file(head.begin(), head.end());
  for (unsigned i = 0; i < entries; ++i) {
    // Grey: any split of the sum into three bytes gives the decoder the same integer sum.
    const unsigned r = std::min(i, 255u), g = std::min(i - r, 255u), b = i - r - g;
    const unsigned char pixel[4] = {
        static_cast<unsigned char>(colour ? i : r), static_cast<unsigned char>(colour ? i : g),
        static_cast<unsigned char>(colour ? i : b), static_cast<unsigned char>(exponent)};
    file.insert(file.end(), pixel, pixel + 4);
  }
  int width = 0, height = 0, channels = 0;
  const int request = colour ? 4 : 1;
  const std::unique_ptr<void, void (*)(void*)> decoded(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels,
                            request),
      imgseek_decoder_free);
  if (!decoded || width != 1 || height != static_cast<int>(entries)) return false;
  const auto* pixels = static_cast<const std::uint8_t*>(decoded.get());
  // Colour: the three channels run through the same expression; the first one is kept.
  for (unsigned i = 0; i < entries; ++i) values[i] = pixels[i * static_cast<unsigned>(request)];
  return true;
}

}  // namespace

const std::uint8_t* HdrLevels(bool colour, unsigned exponent) {
  LearntLevels& levels = Levels();
  std::uint8_t* values = colour ? levels.colour[exponent] : levels.grey[exponent];
  std::atomic<bool>& learnt = levels.learnt[colour ? 1 : 0][exponent];
  if (learnt.load(std::memory_order_acquire)) return values;
  const std::lock_guard<std::mutex> lock(levels.learning);
  if (!learnt.load(std::memory_order_relaxed)) {
    if (!Learn(colour, exponent, values)) return nullptr;
    learnt.store(true, std::memory_order_release);
  }
  return values;
}

}  // namespace imgseek
