// A source prepared once for many searches (imgseek_source): the image copied, its grey plane
// read at open, its colour planes read at the first colour search. Read-only once opened apart
// from that one lazy step, which a mutex guards, so several threads may search it at once.
//
// Memory: the caller's image as given (an encoded file's bytes, or a pixel buffer packed to
// width x bytes per pixel; a GRAY8 buffer is its own grey plane), the grey plane (width x height
// bytes), and after a colour search three planes more (3 x width x height). For a 1920 x 1080
// BGRA screenshot: 8.3 MB + 2.1 MB, and 6.2 MB once a colour search ran.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "api/image_input.h"
#include "api/plane_input.h"
#include "base/image.h"
#include "imgseek.h"

namespace imgseek {

// The planes a search reads: R, G, B, or the grey plane alone; a status when they cannot be had.
struct SourcePlanes {
  std::int32_t status = IMGSEEK_OK;
  const char* reason = "";
  std::int32_t channels = 1;
  const ImageView* planes = nullptr;
};

class PreparedSource {
 public:
  // Reads `image` with the budget and threads of the opening options; the status of ReadGray
  // for the source when that fails. Throws std::bad_alloc.
  static std::int32_t Open(const imgseek_image& image, std::int64_t maxPixels, std::int32_t threads,
                           std::unique_ptr<PreparedSource>& out);

  const ImageView& Gray() const { return gray_.view; }

  // SOURCE_TOO_LARGE when the image has more pixels than `maxPixels` (0: the ceiling) allows,
  // with imgseek_search's reason for the image as it was given; else IMGSEEK_OK.
  std::int32_t CheckBudget(std::int64_t maxPixels) const;

  // The planes of a search in `colour` or not; the colour planes are read on the first call that
  // asks for them (a failure for want of memory is not kept: a later call tries again).
  SourcePlanes Planes(bool colour);

 private:
  PreparedSource() = default;

  std::unique_ptr<std::uint8_t[]> bytes_;  // the image as given, packed
  imgseek_image copy_{};                   // describes bytes_
  std::int64_t maxPixels_ = 0;
  std::int32_t threads_ = 0;
  GrayInput gray_;
  std::mutex colourMutex_;
  std::atomic<bool> colourRead_{false};
  PlaneInput colour_;
};

}  // namespace imgseek

// The opaque handle of the interface.
struct imgseek_source {
  std::unique_ptr<imgseek::PreparedSource> prepared;
};
