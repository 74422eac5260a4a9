// Four-byte pixels to grey, one at a time: the portable build's form.
#include "decode/reduce_rows.h"

namespace imgseek {

void ReduceRow4(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out) {
  ReduceRowFrom(in, 4, 0, width, w, out);
}

}  // namespace imgseek
