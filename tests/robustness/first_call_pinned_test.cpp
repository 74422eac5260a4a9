// A program of its own, as the first call of the process is what it tests: the workers are
// started by the first call, here from a thread kept to one processor, and must still spread
// over the processors of the process, one each, rather than all share the caller's.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imgseek.h"
#include "process_threads.h"

namespace imgseek::test {
namespace {

std::vector<imgseek_match> SearchGray(const GrayScene& s, std::int32_t threads) {
  imgseek_image source{}, templ{};
  source.data = s.source.data(), source.format = IMGSEEK_GRAY8, source.width = s.width,
  source.height = s.height;
  templ.data = s.templ.data(), templ.format = IMGSEEK_GRAY8, templ.width = s.templWidth,
  templ.height = s.templHeight;
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = 0.5;
  o.threads = threads;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  EXPECT_EQ(IMGSEEK_OK, imgseek_search(&source, &templ, &o, &matches, &count, nullptr));
  std::vector<imgseek_match> out(matches, matches + count);
  FreeMemory(matches);
  return out;
}

TEST(FirstCallPinned, WorkersSpreadOverTheProcessorsOfTheProcess) {
  const std::vector<int> allowed = AllowedProcessors(0);
  if (allowed.size() < 2) GTEST_SKIP() << "one processor: nothing to spread over";
  const GrayScene scene = MakeGrayScene(640, 480, 24, 20);
  const std::set<int> before = ProcessThreads();
  std::vector<imgseek_match> first;
  const int pinnedTo = allowed.back();
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(pinnedTo, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    first = SearchGray(scene, 0);  // the process's first call
  }).join();
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(scene.templX, first[0].x);

  std::vector<int> workers;
  for (int tid : ProcessThreads())
    if (before.count(tid) == 0) workers.push_back(tid);
  ASSERT_GE(workers.size(), 2u) << "the first call started its workers";
  // Each worker keeps itself to its processor when it first runs, which on a loaded machine can
  // come after the call has returned (the others did the work): up to 20 s for that.
  std::set<int> used;
  std::string seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    used.clear();
    seen.clear();
    bool eachOnOne = true;
    for (int tid : workers) {
      const std::vector<int> cpus = AllowedProcessors(tid);
      eachOnOne = eachOnOne && cpus.size() == 1 &&
                  std::binary_search(allowed.begin(), allowed.end(), cpus[0]);
      if (!cpus.empty()) used.insert(cpus[0]);
      seen += " " + std::to_string(tid) + ":" +
              (cpus.size() == 1 ? std::to_string(cpus[0])
                                : std::to_string(cpus.size()) + " processors");
    }
    if (eachOnOne && used.size() == std::min(workers.size(), allowed.size())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < until);
  EXPECT_EQ(std::min(workers.size(), allowed.size()), used.size())
      << workers.size() << " workers share " << used.size()
      << " processor(s); the first caller was kept to " << pinnedTo << "; worker:processor" << seen;
  // Later calls from any thread find the same team and the same answer.
  EXPECT_EQ(first.size(), SearchGray(scene, 0).size());
}

}  // namespace
}  // namespace imgseek::test

#endif
