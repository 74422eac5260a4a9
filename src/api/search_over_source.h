// The searches behind imgseek_search once its source is read: the grey search over the grey
// plane, the search with modes over the source's planes. imgseek_search reads the source and
// calls these; a prepared source (imgseek_source) calls them with the planes it keeps, so both
// give the same answer. Options are validated; out-parameters as imgseek_search's, already set
// to null and 0. Throw std::bad_alloc.
#pragma once

#include <cstdint>

#include "base/image.h"
#include "base/rows_on_demand.h"
#include "imgseek.h"

namespace imgseek {

// `rows`: the source's rows when they are made on demand, which the search makes ready before
// it reads them.
std::int32_t SearchGrayOver(const ImageView& source, const imgseek_image& templ,
                            const imgseek_search_options& o, imgseek_match** matches,
                            std::int32_t* count, imgseek_search_info* info, PendingRows rows = {});

// `planes`: R, G, B (`channels` 3) or the grey plane alone (1), all of one size.
std::int32_t SearchModesOver(const ImageView* planes, std::int32_t channels,
                             const imgseek_image& templ, const imgseek_search_options& o,
                             imgseek_match** matches, std::int32_t* count,
                             imgseek_search_info* info);

}  // namespace imgseek
