// imgseek_search_options read from a caller: the defaults, the fields up to the caller's size,
// and the checks every search makes before it reads an image.
#pragma once

#include <cstdint>

#include "imgseek.h"

namespace imgseek {

// The options of this header with their defaults, size included.
imgseek_search_options DefaultSearchOptions();

// `given` (NULL: the defaults) read into `out` up to its size and checked: IMGSEEK_OK, or
// INVALID_ARGUMENT for a size of 0 or a value out of its range, with the thread's reason naming
// the option and why.
std::int32_t ReadSearchOptions(const imgseek_search_options* given, imgseek_search_options& out);

}  // namespace imgseek
