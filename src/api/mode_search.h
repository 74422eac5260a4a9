// imgseek_search with its modes (colour, a mask, several scales): reading the planes and the
// mask, the flow of search_modes.h, and the result block with each hit's size and scale.
#pragma once

#include <cstdint>

#include "imgseek.h"

namespace imgseek {

// True when the options ask for none of the modes: the grey search answers.
bool DefaultModes(const imgseek_search_options& o);

// IMGSEEK_OK, or INVALID_ARGUMENT with the reason: a mode, mask kind or scale list that is
// none of the header's (the mask image itself is checked against the template in the search).
std::int32_t CheckModes(const imgseek_search_options& o);

// The search for validated options; out-parameters as imgseek_search's. Throws std::bad_alloc.
std::int32_t SearchWithModes(const imgseek_image& source, const imgseek_image& templ,
                             const imgseek_search_options& o, imgseek_match** matches,
                             std::int32_t* count, imgseek_search_info* info);

}  // namespace imgseek
