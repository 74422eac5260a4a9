// The file rows: MatchTemplateBytes (24 x 24 template) and GetCannyBmp on BMP, PNG and JPEG
// files of a 1080p and a 4K photograph, on one thread and on all, against OpenCV's imdecode
// followed by matchTemplate / Canny in the same run.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunFileRows(const Options& options);

}  // namespace bench
