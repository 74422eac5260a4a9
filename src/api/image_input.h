// An imgseek_image as grey pixels: an encoded file decoded, a GRAY8 buffer viewed where it lies,
// a colour buffer reduced once.
#pragma once

#include <cstdint>

#include "base/image.h"
#include "imgseek.h"

namespace imgseek {

enum class ImageRole { Source, Template };

struct GrayInput {
  ImageView view;         // what the stages read
  Image owned;            // the pixels behind the view, unless they are the caller's
  std::int32_t status = IMGSEEK_OK;
  const char* reason = "";  // the decoder's, for the UNDECODABLE statuses
};

// The image's grey pixels, or a status: INVALID_ARGUMENT for a bad description, the role's
// TOO_LARGE for more pixels than the budget (maxPixels 0: the library's ceiling) before any is
// read, the role's UNDECODABLE, or OUT_OF_MEMORY. With `packed` the view's stride is its width
// (a GRAY8 buffer with another stride is copied). Throws std::bad_alloc.
GrayInput ReadGray(const imgseek_image& image, ImageRole role, std::int64_t maxPixels, bool packed,
                   std::int32_t threads);

}  // namespace imgseek
