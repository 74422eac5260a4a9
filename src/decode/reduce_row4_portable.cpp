// Four- and three-byte pixels to grey, one at a time: the portable table.
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

void ReduceRow4Portable(const std::uint8_t* in, std::int32_t width, GrayWeights w,
                        std::uint8_t* out) {
  ReduceRowFrom(in, 4, 0, width, w, out);
}

void ReduceRow3Portable(const std::uint8_t* in, std::int32_t width, GrayWeights w,
                        std::uint8_t* out) {
  ReduceRowFrom(in, 3, 0, width, w, out);
}

}  // namespace

const ReduceRowKernels& PortableReduceRows() {
  static const ReduceRowKernels table = {"portable", ReduceRow4Portable, ReduceRow3Portable};
  return table;
}

}  // namespace imgseek
