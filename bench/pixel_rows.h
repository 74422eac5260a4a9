// The pixel-format rows: the same 1080p and 4K photograph handed to imgseek_search as GRAY8,
// RGB24 and BGRA32 (24 x 24 template, default options), on one thread and on all, side by side,
// with the grey reduction alone beside them: what a colour buffer costs over a grey one. `busy`:
// beside a busy-looping process per processor.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunPixelRows(const Options& options, bool busy = false);

}  // namespace bench
