// The portable edge rows: the column-at-a-time forms over whole rows.
#include "edges/edge_rows.h"
#include "edges/edge_rows_scalar.h"

namespace imgseek {
namespace {

void SmoothRowPortable(const std::uint8_t* const rows[5], std::int32_t width,
                       std::uint16_t* columnSums, std::uint8_t* out) {
  // The window reaches two columns to each side, so a narrower row has no pixel to smooth and out
  // stays untouched.
  if (width < 5) return;
  // Sums cover all W columns because out[x] needs those from x-2 to x+2: at W = 5 only out[2] is
  // written, from sums 0 to 4.
  SmoothColumnsFrom(rows, 0, width, columnSums);
  SmoothPixelsFrom(columnSums, 2, width - 2, out);
}

void GradientRowPortable(const std::uint8_t* up, const std::uint8_t* centre,
                         const std::uint8_t* down, std::int32_t width, std::int16_t* gx,
                         std::int16_t* gy, std::int32_t* squared) {
  // Columns 0 and W-1 are left as the caller set them; classification later reads their squares as
  // neighbours.
  GradientPixelsFrom(up, centre, down, 1, width - 1, gx, gy, squared);
}

void ClassifyRowPortable(const std::int16_t* gx, const std::int16_t* gy, const std::int32_t* above,
                         const std::int32_t* centre, const std::int32_t* below, std::int32_t width,
                         SquaredThresholds thresholds, std::uint8_t* classes, std::uint8_t* edges,
                         std::int32_t rowStart, std::vector<std::int32_t>& seeds) {
  if (width <= 0) return;
  // The trace relies on EdgeNone in both end columns to stop there without a coordinate test. At W
  // = 1 both lines write the same entry.
  classes[0] = EdgeNone, edges[0] = 0;
  classes[width - 1] = EdgeNone, edges[width - 1] = 0;
  ClassifyPixelsFrom(gx, gy, above, centre, below, 1, width - 1, thresholds, classes, edges,
                     rowStart, seeds);
}

}  // namespace

const EdgeRowKernels& PortableEdgeRows() {
  static const EdgeRowKernels table = {"portable", SmoothRowPortable, GradientRowPortable,
                                       ClassifyRowPortable};
  return table;
}

}  // namespace imgseek
