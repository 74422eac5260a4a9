/*
 * Smooths the interior rows in parallel with the active row kernel, giving each thread its own
 * scratch row.
 */
#include "reference/smooth_gaussian.h"

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "edges/edge_rows.h"

namespace imgseek {

void SmoothGaussian(const ImageView& source, std::uint8_t* target) {
  const std::int32_t width = source.width, height = source.height;
  // Smaller images have no pixel with a full 5 x 5 neighbourhood; returning also keeps height - 4
  // positive for the thread count.
  if (width < 5 || height < 5) return;
  const std::size_t w = static_cast<std::size_t>(width);
  // At least 32K pixels a thread, so that small images do not pay for waking the whole team.
  const std::size_t byPixels =
      std::max<std::size_t>(1, w * static_cast<std::size_t>(height) / 32768);
  // For example, 640 x 480 gives 307200 / 32768 = 9, so at most 9 threads.
  const int threads =
      static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(omp_get_max_threads()),
                                              byPixels, static_cast<std::size_t>(height - 4)}));
  // Allocated before the parallel region, since an exception must not leave an OpenMP region.
  std::vector<std::uint16_t> sums(w * static_cast<std::size_t>(threads));  // one row per thread
  std::uint8_t* q = target;

#pragma omp parallel num_threads(threads)
  {
    std::uint16_t* mine = sums.data() + w * static_cast<std::size_t>(omp_get_thread_num());
#pragma omp for schedule(static)
    for (std::int32_t y = 2; y < height - 2; ++y) {
      const std::uint8_t* rows[5];
      for (int i = 0; i < 5; ++i) rows[i] = source.Row(y - 2 + i);
      ActiveEdgeRows().smooth(rows, width, mine, q + static_cast<std::size_t>(y) * w);
    }
  }
}

}  // namespace imgseek
