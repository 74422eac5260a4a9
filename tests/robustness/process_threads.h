// The threads of this process as the kernel lists them, and each one's allowed processors, for
// tests of the library's own workers (Linux: /proc/self/task).
#pragma once

#include <set>
#include <vector>

namespace imgseek::test {

// The thread ids of this process now.
std::set<int> ProcessThreads();

// The processors thread `tid` may run on, ascending; empty when it cannot be read.
std::vector<int> AllowedProcessors(int tid);

// Random grey pixels, and a crop of them, for a search that keeps every worker busy.
struct GrayScene {
  int width = 0, height = 0, templX = 0, templY = 0, templWidth = 0, templHeight = 0;
  std::vector<unsigned char> source, templ;
};
GrayScene MakeGrayScene(int width, int height, int templWidth, int templHeight);

}  // namespace imgseek::test
