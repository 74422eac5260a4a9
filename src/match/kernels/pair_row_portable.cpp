// Source rows as 16-bit pairs for the portable table: the plain loop.
#include "match/kernels/correlation_rows.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

void PairRowPortable(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                     std::int32_t* pairs) {
  PairRowFrom(row, available, 0, count, pairs);
}

}  // namespace imgseek
