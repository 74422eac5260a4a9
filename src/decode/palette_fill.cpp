/*
 * Routes BMP and PNG input to its own palette filler, then checks the copy's size.
 */
#include "decode/palette_fill.h"

#include <limits>

namespace imgseek {

bool FillShortPalette(ImageFormat format, const unsigned char* data, std::int32_t length,
                      std::vector<unsigned char>& copy) {
  copy.clear();
  if (format == ImageFormat::Bmp) BmpWithFullPalette(data, length, copy);
  if (format == ImageFormat::Png) PngWithFullPalette(data, length, copy);
  // An empty copy passes; a filled PNG grows by 780 bytes, so one longer than 2,147,482,867 fails.
  return copy.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

}  // namespace imgseek
