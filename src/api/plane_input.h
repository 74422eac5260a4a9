// An imgseek_image as the planes of a colour or masked search: R, G and B (or the grey plane),
// and the alpha plane when a mask is taken from it.
#pragma once

#include <cstdint>

#include "api/image_input.h"
#include "base/image.h"
#include "imgseek.h"

namespace imgseek {

struct PlaneInput {
  std::int32_t channels = 1;  // 1: the grey plane; 3: R, G, B
  ImageView planes[3];
  ImageView alpha;  // with withAlpha and an image that has alpha; else empty
  Image owned[4];   // the pixels behind the views, unless they are the caller's
  GrayInput gray;   // the grey plane's reading
  std::int32_t status = IMGSEEK_OK;
  const char* reason = "";
};

// The image's planes or a status, as ReadGray. `colour`: R, G, B (a GRAY8 buffer viewed three
// times, a colour buffer split, an encoded file decoded to three channels); else the grey plane
// exactly as ReadGray reads it. `withAlpha`: the alpha of an RGBA or BGRA buffer or of an
// encoded file that carries one (left empty for any other image). Throws std::bad_alloc.
PlaneInput ReadPlanes(const imgseek_image& image, ImageRole role, std::int64_t maxPixels,
                      bool colour, bool withAlpha, std::int32_t threads);

}  // namespace imgseek
