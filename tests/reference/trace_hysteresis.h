// Hysteresis: strong pixels and the weak pixels joined to them become the edge image.
#pragma once

#include <cstdint>

namespace imgseek {

// Sets `edges` (W x H) to 0, then to 255 at every interior EdgeStrong pixel of `classes` and at
// every interior EdgeWeak pixel joined to one through 8-connected interior weak pixels. Consumes
// `classes`: every pixel taken is set back to EdgeNone. Throws std::bad_alloc when the trace
// stack cannot grow.
void TraceHysteresis(std::int32_t width, std::int32_t height, std::uint8_t* classes,
                     std::uint8_t* edges);

}  // namespace imgseek
