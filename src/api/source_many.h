// Several templates against one prepared source: one piece of work on the thread team.
#pragma once

#include <cstdint>

#include "api/source_image.h"
#include "imgseek.h"

namespace imgseek {

// imgseek_source_search_many for validated arguments (counts already 0, *matches null): the
// answers of `templateCount` SearchPrepared calls in one block. Throws std::bad_alloc.
std::int32_t SearchManyPrepared(PreparedSource& source, const imgseek_image* templates,
                                std::int32_t templateCount, const imgseek_search_options& o,
                                imgseek_match** matches, std::int32_t* counts);

}  // namespace imgseek
