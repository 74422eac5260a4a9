// The rows of the benchmark, run in this process under its OpenMP wait policy.
#pragma once

#include <string>

namespace bench {

struct Options {
  bool quick = false;  // fewer rows and rounds: a minute instead of several
  int rounds = 0;      // 0: 7, or 3 when quick
  std::string only;    // when set, only the rows whose task or image contains it
};

// Prints the table's header line.
void PrintHeader();

// Runs and prints every row for the wait policy this process started with ("unset" or
// "passive"); with `allThreadsOnly` the one-thread rows are left out (the wait policy does not
// touch them).
void RunRows(const Options& options, const char* policy, bool allThreadsOnly);

}  // namespace bench
