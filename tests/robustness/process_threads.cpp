/*
 * Reads the kernel's list of this process's threads and their allowed processors, and builds a
 * repeatable grey scene with a template cut from it, so that a search has a known exact match.
 */
#include "process_threads.h"

#include <dirent.h>
#include <sched.h>

#include <cstdlib>

namespace imgseek::test {

std::set<int> ProcessThreads() {
  std::set<int> tids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') tids.insert(std::atoi(entry->d_name));
    closedir(dir);
  }
  return tids;
}

std::vector<int> AllowedProcessors(int tid) {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(tid, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

GrayScene MakeGrayScene(int width, int height, int templWidth, int templHeight) {
  GrayScene s;
  s.width = width, s.height = height, s.templWidth = templWidth, s.templHeight = templHeight;
  s.templX = width / 3, s.templY = height / 2;
  s.source.resize(static_cast<std::size_t>(width) * height);
  unsigned state = 12345;
  // The fixed start makes each run give the same pixels. Bits 16 to 23 are taken, as the lowest
  // bits of such a generator repeat after few steps.
  for (unsigned char& p : s.source) {
    state = state * 1103515245u + 12345u;
    p = static_cast<unsigned char>(state >> 16);
  }
  // The crop must fit: at 800 x 600 it starts at (266, 300), leaving 300 rows.
  for (int y = 0; y < templHeight; ++y)
    for (int x = 0; x < templWidth; ++x)
      s.templ.push_back(s.source[static_cast<std::size_t>(s.templY + y) * width + s.templX + x]);
  return s;
}

}  // namespace imgseek::test
