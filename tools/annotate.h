// Marks hits on a colour copy of the source: a frame around each placement and a label with
// its rank and score, so that a person sees what matched and how well.
#pragma once

#include <vector>

#include "decoded_image.h"
#include "match_list.h"

namespace imgseek::tool {

// `picture` must have 3 channels. Hits are in rank order (best first), each with its own size;
// the best is drawn last, on top. Everything is clipped to the picture.
void DrawHits(Picture& picture, const std::vector<Hit>& hits);

}  // namespace imgseek::tool
