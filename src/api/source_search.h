// One search of a prepared source: imgseek_search's flow over the planes the source keeps.
#pragma once

#include <cstdint>

#include "api/source_image.h"
#include "imgseek.h"

namespace imgseek {

// The answer imgseek_search gives for the image the source was opened with, for validated
// options; out-parameters as imgseek_search's, already null and 0, the info already cleared.
// The options' max_pixels bounds the source as in imgseek_search (SOURCE_TOO_LARGE), threads
// the search. Throws std::bad_alloc.
std::int32_t SearchPrepared(PreparedSource& source, const imgseek_image& templ,
                            const imgseek_search_options& o, imgseek_match** matches,
                            std::int32_t* count, imgseek_search_info* info);

}  // namespace imgseek
