// The rows of large templates, where the cost of a call must stay bounded: colour, masked and
// colour masked searches against the grey search of the same sizes (2000 x 2000 and 4000 x 4000
// scenes), and the grey search around the sizes where one transform's error bound stops holding the
// template (near 248 pixels a side), on all threads against one. Minutes long: run them with
// --only=bounds.
#pragma once

#include "bench_rows.h"

namespace bench {

void RunBoundRows(const Options& options, const char* policy);

}  // namespace bench
