// Three-byte pixels to grey for the decoders: the active table's three-byte row (reduce_rows.h
// tells how it goes through the four-byte kernel). The row's bytes alone are read, so a row
// that ends at the file's end is safe.
#pragma once

#include <cstdint>

#include "decode/reduce_rows.h"

namespace imgseek {

inline void ReduceRow3(const std::uint8_t* in, std::int32_t width, GrayWeights w,
                       std::uint8_t* out) {
  ActiveReduceRows().row3(in, width, w, out);
}

}  // namespace imgseek
