// The decoding rows: screenshot-like colour images in each format the fast decoders read (and
// PNG, and a grey photograph saved as RGBA PNG), 1080p and 4K, on one thread and on all, ours
// against OpenCV's imdecode to grey in the same run, with stb_image's own grey decode (what every
// format used before) beside them.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunDecodeRows(const Options& options);

}  // namespace bench
