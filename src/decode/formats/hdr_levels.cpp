#include "decode/formats/hdr_levels.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "decode/decoder_allocator.h"

namespace imgseek {
namespace {

enum : unsigned char { kUnknown, kLearning, kLearnt };

struct LearntLevels {
  std::atomic<unsigned char> state[2][256] = {};
  std::uint8_t grey[256][kHdrGreyLevels] = {};
  std::uint8_t colour[256][kHdrColourLevels] = {};
};

LearntLevels& Levels() {
  static LearntLevels levels;
  return levels;
}

// Decodes a flat file one pixel wide (the decoder reads widths below 8 flat), a pixel per entry,
// into `values`.
bool Learn(bool colour, unsigned exponent, std::uint8_t* values) {
  const unsigned entries = colour ? kHdrColourLevels : kHdrGreyLevels;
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

const std::uint8_t* HdrLevels(bool colour, unsigned exponent, std::uint8_t* spare) {
  LearntLevels& levels = Levels();
  std::uint8_t* kept = colour ? levels.colour[exponent] : levels.grey[exponent];
  std::atomic<unsigned char>& state = levels.state[colour ? 1 : 0][exponent];
  unsigned char seen = state.load(std::memory_order_acquire);
  if (seen == kLearnt) return kept;
  // The first caller learns into the process's table; any other meanwhile, into its own.
  if (seen == kUnknown && state.compare_exchange_strong(seen, kLearning)) {
    const bool learnt = Learn(colour, exponent, kept);
    state.store(learnt ? kLearnt : kUnknown, std::memory_order_release);
    return learnt ? kept : nullptr;
  }
  if (seen == kLearnt) return kept;
  return Learn(colour, exponent, spare) ? spare : nullptr;
}

}  // namespace imgseek
