// imgseek_edges and its options: the edge map as pixels. An exception firewall like the
// original exports: every failure leaves as a status, with the out-parameters null and 0.
#include <cmath>
#include <cstddef>

#include "api/image_input.h"
#include "api/last_reason.h"
#include "api/sized_struct.h"
#include "base/result_block.h"
#include "edges/edge_pipeline.h"
#include "imgseek.h"

namespace imgseek {
namespace {

using Options = imgseek_edge_options;

// Handed to ReadSizedFields with the caller's size, over an Options that already holds the
// defaults. The size member itself is not listed. A new option needs an entry here as well as a
// value in Defaults and, where its range is limited, a test in CheckOptions.
constexpr FieldSpan kOptionFields[] = {
    IMGSEEK_FIELD(Options, low),        IMGSEEK_FIELD(Options, high),
    IMGSEEK_FIELD(Options, border),     IMGSEEK_FIELD(Options, threads),
    IMGSEEK_FIELD(Options, max_pixels),
};

// Serves both imgseek_edge_options_init and imgseek_edges, so a null options pointer and a freshly
// initialised struct mean the same thing: thresholds 50 and 150, a zero border, 0 threads and 0
// max_pixels.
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

// IMGSEEK_OK, or INVALID_ARGUMENT with the option and why.
std::int32_t CheckOptions(const Options& o) {
  constexpr std::int32_t bad = IMGSEEK_INVALID_ARGUMENT;
  // NaN has to go first because it compares false with everything, so the swap in Edges could not
  // put it in order. Infinities pass this test.
  if (std::isnan(o.low) || std::isnan(o.high))
    return Refuse(bad, "threshold %s is NaN", std::isnan(o.low) ? "low" : "high");
  if (o.border != IMGSEEK_BORDER_ZERO && o.border != IMGSEEK_BORDER_REPLICATE)
    return Refuse(bad, "border %d is neither IMGSEEK_BORDER_ZERO (0) nor REPLICATE (1)",
                  static_cast<int>(o.border));
  if (o.threads < 0)
    return Refuse(bad, "threads %d is negative (0 = the default)", static_cast<int>(o.threads));
  if (o.max_pixels < 0)
    return Refuse(bad, "max_pixels %lld is negative (0 = the ceiling)",
                  static_cast<long long>(o.max_pixels));
  return IMGSEEK_OK;
}

// Writes the three outputs only once the pipeline has finished, so an early return or an exception
// leaves the null and zeros that imgseek_edges stored. On success the block belongs to the caller.
std::int32_t Edges(const imgseek_image& image, const Options& o, std::uint8_t** pixels,
                   std::int32_t* width, std::int32_t* height) {
  // packed is false, so a grey image with padded rows is used in place through its stride. input
  // must stay alive until the pipeline returns, as it may own the pixels the view points at.
  GrayInput input = ReadGray(image, ImageRole::EdgeImage, o.max_pixels, false, o.threads);
  if (input.status != IMGSEEK_OK) return input.status;
  const std::int32_t w = input.view.width, h = input.view.height;
  // Within the pixel ceiling, so the product fits size_t on every build.
  unsigned char* block =
      AllocateResultBlock(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (block == nullptr) return Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out for the edge map");
  // block is a raw pointer with no owner yet, so an exception must release it here before it
  // travels on to the catch-all in imgseek_edges.
  try {
    // The thresholds in either order, as GetCannyBmp takes them.
    const double low = o.high < o.low ? o.high : o.low, high = o.high < o.low ? o.low : o.high;
    // Output rows are w bytes apart, which matches the w * h block exactly. Options of low 150 and
    // high 50 arrive here as 50 and 150.
    RunEdgePipeline(input.view, /*smoothFirst=*/true,
                    EdgeTarget{block, static_cast<std::size_t>(w), false}, low, high,
                    o.border == IMGSEEK_BORDER_REPLICATE ? EdgeBorder::Replicate : EdgeBorder::Zero,
                    o.threads);
  } catch (...) {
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

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_edges(const imgseek_image* image,
                                               const imgseek_edge_options* options,
                                               uint8_t** pixels, int32_t* width, int32_t* height) {
  // Outputs are cleared before any argument is judged, each behind its own null test, so that
  // every refusal below leaves them null and 0.
  if (pixels != nullptr) *pixels = nullptr;
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  imgseek::ClearLastReason();
  constexpr int32_t bad = IMGSEEK_INVALID_ARGUMENT;
  if (image == nullptr) return imgseek::Refuse(bad, "image is a null pointer");
  if (pixels == nullptr) return imgseek::Refuse(bad, "pixels is a null pointer");
  if (width == nullptr || height == nullptr)
    return imgseek::Refuse(bad, "width or height is a null pointer");
  // Starting from the defaults gives a value to whatever ReadSizedFields does not overwrite.
  // CheckOptions then judges the merged copy, not the caller's struct.
  imgseek_edge_options o = imgseek::Defaults();
  if (options != nullptr) {
    if (options->size == 0)
      return imgseek::Refuse(bad, "options.size is 0 (call imgseek_edge_options_init)");
    imgseek::ReadSizedFields(options, options->size, &o, imgseek::kOptionFields);
  }
  if (const int32_t checked = imgseek::CheckOptions(o); checked != IMGSEEK_OK) return checked;
  // No exception may cross the C boundary; whatever is thrown inside is reported as out of memory.
  try {
    return imgseek::Edges(*image, o, pixels, width, height);
  } catch (...) {
    return imgseek::Refuse(IMGSEEK_OUT_OF_MEMORY, "memory ran out for the edge map");
  }
}

}  // extern "C"
