// An imgseek_image as grey pixels: an encoded file decoded, a GRAY8 buffer viewed where it lies,
// a colour buffer reduced once.
#pragma once

#include <cstdint>
#include <memory>

#include "base/image.h"
#include "base/rows_on_demand.h"
#include "imgseek.h"

namespace imgseek {

// Which image is read, for the statuses and the reasons: an edge map's image fails as a source
// would, a mask as the template would.
enum class ImageRole { Source, Template, Mask, EdgeImage };

inline bool SourceStatuses(ImageRole role) {
  return role == ImageRole::Source || role == ImageRole::EdgeImage;
}

// "source", "template", "mask" or "image", as reasons name them.
const char* RoleName(ImageRole role) noexcept;

struct GrayInput {
  ImageView view;  // what the stages read
  Image owned;     // the pixels behind the view, unless they are the caller's
  // Set: the view's rows are made on demand, and a row may be read only once pending->Ready
  // has covered it (it also holds the pixels then).
  std::unique_ptr<RowsOnDemand> pending;
  std::int32_t status = IMGSEEK_OK;
  const char* reason = "";  // for every failing status (the thread's last reason)
};

// Bytes per pixel of a pixel format, 0 for IMGSEEK_ENCODED or an unknown number.
int BytesPerPixel(std::int32_t format) noexcept;

// INVALID_ARGUMENT with the reason for a pixel buffer's description that fails (null data, the
// format, the size, the stride, or an extent past the address space), in that order of checks.
std::int32_t RefuseDescription(const imgseek_image& image, ImageRole role, int bytesPerPixel);

// The role's TOO_LARGE with the reason: the buffer's pixel count against the budget.
std::int32_t RefusePixelCount(const imgseek_image& image, ImageRole role, std::int64_t maxPixels);

// The role's TOO_LARGE with the reason for an encoded file whose header says more pixels than the
// budget.
std::int32_t RefuseTooLargeFile(ImageRole role, std::int64_t maxPixels);

// The image's grey pixels, or a status with its reason set (api/last_reason.h): INVALID_ARGUMENT
// for a bad description, the role's TOO_LARGE for more pixels than the budget (maxPixels 0: the
// library's ceiling) before any is read, the role's UNDECODABLE, or OUT_OF_MEMORY. With `packed`
// the view's stride is its width (a GRAY8 buffer with another stride is copied). With
// `onDemand` a colour buffer's grey rows are reduced as the stage that reads them needs them
// (`pending`), not here. Throws std::bad_alloc.
GrayInput ReadGray(const imgseek_image& image, ImageRole role, std::int64_t maxPixels, bool packed,
                   std::int32_t threads, bool onDemand = false);

}  // namespace imgseek
