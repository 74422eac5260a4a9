// The JPEG rows: a colour (YCbCr) photograph saved at quality 90, 1080p and 4K, decoded to grey
// by us (stb_image's decoder behind our guards) and by OpenCV's imdecode in the same run, and
// decoded to colour planes by us beside our grey decode.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunJpegRows(const Options& options);

}  // namespace bench
