// imgseek_edges and its options: the edge map as pixels. An exception firewall like the
// original exports: every failure leaves as a status, with the out-parameters null and 0.
#include <cmath>
#include <cstddef>

#include "api/image_input.h"
#include "api/sized_struct.h"
#include "base/result_block.h"
#include "edges/edge_pipeline.h"
#include "imgseek.h"

namespace imgseek {
namespace {

using Options = imgseek_edge_options;

// The caller's size is not in this table: imgseek_edges passes it to ReadSizedFields separately,
// and the working copy keeps the size that Defaults gave it.
constexpr FieldSpan kOptionFields[] = {
    IMGSEEK_FIELD(Options, low),     IMGSEEK_FIELD(Options, high),       IMGSEEK_FIELD(Options, border),
    IMGSEEK_FIELD(Options, threads), IMGSEEK_FIELD(Options, max_pixels),
};

Options Defaults() {
  Options o{};
  o.size = sizeof(Options);
  o.low = 50;
  o.high = 150;
  o.border = IMGSEEK_BORDER_ZERO;
  o.threads = 0;
  o.max_pixels = 0;
  return o;
}

// NaN is refused because it has no order, so Edges could not sort the two thresholds. Zero passes
// for threads and max_pixels, where it asks for the default.
bool Valid(const Options& o) {
  if (std::isnan(o.low) || std::isnan(o.high)) return false;
  if (o.border != IMGSEEK_BORDER_ZERO && o.border != IMGSEEK_BORDER_REPLICATE) return false;
  return o.threads >= 0 && o.max_pixels >= 0;
}

// The out-parameters are written only once the map is complete, so an early status or an exception
// leaves the null and zeros that imgseek_edges put there.
std::int32_t Edges(const imgseek_image& image, const Options& o, std::uint8_t** pixels, std::int32_t* width,
                   std::int32_t* height) {
  // With packed false a GRAY8 buffer is viewed in place at its own stride, so the caller's pixels
  // must stay unchanged until the pipeline returns.
  GrayInput input = ReadGray(image, ImageRole::Source, o.max_pixels, false, o.threads);
  if (input.status != IMGSEEK_OK) return input.status;
  const std::int32_t w = input.view.width, h = input.view.height;
  // Within the pixel ceiling, so the product fits size_t on every build.
  unsigned char* block = AllocateResultBlock(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (block == nullptr) return IMGSEEK_OUT_OF_MEMORY;
  try {
    // The thresholds in either order, as GetCannyBmp takes them.
    const double low = o.high < o.low ? o.high : o.low, high = o.high < o.low ? o.low : o.high;
    // Thresholds given as 150 and 50 arrive here as low 50 and high 150. The target's row step is
    // w, so the block has no padding between rows.
    RunEdgePipeline(input.view, /*smoothFirst=*/true, EdgeTarget{block, static_cast<std::size_t>(w), false}, low, high,
                    o.border == IMGSEEK_BORDER_REPLICATE ? EdgeBorder::Replicate : EdgeBorder::Zero, o.threads);
  } catch (...) {
    // Nothing owns the block yet, so an exception would leak it without this release.
    ReleaseResultBlock(block);
    throw;
  }
  *pixels = block;
  *width = w;
  *height = h;
  return IMGSEEK_OK;
}

}  // namespace
}  // namespace imgseek

extern "C" {

IMGSEEK_API void IMGSEEK_CALL imgseek_edge_options_init(imgseek_edge_options* options) {
  if (options != nullptr) *options = imgseek::Defaults();
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_edges(const imgseek_image* image, const imgseek_edge_options* options,
                                               uint8_t** pixels, int32_t* width, int32_t* height) {
  // Clearing comes before the argument checks, so that a call refused for one null pointer still
  // resets the others.
  if (pixels != nullptr) *pixels = nullptr;
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (image == nullptr || pixels == nullptr || width == nullptr || height == nullptr) return IMGSEEK_INVALID_ARGUMENT;
  imgseek_edge_options o = imgseek::Defaults();
  if (options != nullptr) {
    // A zeroed struct that never went through imgseek_edge_options_init has size 0 and is refused.
    if (options->size == 0) return IMGSEEK_INVALID_ARGUMENT;
    imgseek::ReadSizedFields(options, options->size, &o, imgseek::kOptionFields);
  }
  if (!imgseek::Valid(o)) return IMGSEEK_INVALID_ARGUMENT;
  try {
    return imgseek::Edges(*image, o, pixels, width, height);
  } catch (...) {
    // No exception may cross the C boundary, so whatever was thrown becomes this one status.
    return IMGSEEK_OUT_OF_MEMORY;
  }
}

}  // extern "C"
