// The cases of the 1.1 calls beside the original exports' fixtures: one picture in every pixel
// format and row order, the options one by one, and a case for each status.
#pragma once

#include "fixture_writer.h"

namespace imgseek::test {

void WriteInterfaceCases(FixtureWriter& f);

}  // namespace imgseek::test
