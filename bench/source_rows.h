// The rows of the prepared source: 20 small templates against one 1080p screenshot, opened once
// (imgseek_source_*) against a decode and 20 searches of the pixels, against 20 calls that each
// decode the file (MatchTemplateBytes), and search_many against 20 single searches.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunSourceRows(const Options& options);

}  // namespace bench
