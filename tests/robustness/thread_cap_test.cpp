// A program of its own, as it counts the process's threads: a call may ask for any number of
// threads, but the team never has more workers than the process has processors, and the
// workers beyond the default team leave once idle, to come back when a call wants them. The
// answers are the same whatever the count. Registered with OMP_NUM_THREADS=2, so that the
// default team is smaller than the processors and the leaving shows.
#include <gtest/gtest.h>
#include <omp.h>

#if defined(__linux__)
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "imgseek.h"
#include "process_threads.h"

namespace imgseek::test {
namespace {

struct Found {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
};

Found SearchGray(const GrayScene& s, std::int32_t threads) {
  imgseek_image source{}, templ{};
  source.data = s.source.data(), source.format = IMGSEEK_GRAY8, source.width = s.width,
  source.height = s.height;
  templ.data = s.templ.data(), templ.format = IMGSEEK_GRAY8, templ.width = s.templWidth,
  templ.height = s.templHeight;
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = 0.3;
  o.threads = threads;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  Found f;
  f.status = imgseek_search(&source, &templ, &o, &matches, &count, nullptr);
  f.matches.assign(matches, matches + count);
  FreeMemory(matches);
  return f;
}

std::vector<std::uint8_t> Edges(const GrayScene& s, std::int32_t threads) {
  imgseek_image image{};
  image.data = s.source.data(), image.format = IMGSEEK_GRAY8, image.width = s.width,
  image.height = s.height;
  imgseek_edge_options o;
  imgseek_edge_options_init(&o);
  o.threads = threads;
  std::uint8_t* pixels = nullptr;
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(IMGSEEK_OK, imgseek_edges(&image, &o, &pixels, &w, &h));
  std::vector<std::uint8_t> out(pixels, pixels + static_cast<std::size_t>(w) * h);
  FreeMemory(pixels);
  return out;
}

bool Same(const Found& a, const Found& b) {
  if (a.status != b.status || a.matches.size() != b.matches.size()) return false;
  for (std::size_t i = 0; i < a.matches.size(); ++i) {
    const imgseek_match &x = a.matches[i], &y = b.matches[i];
    if (x.x != y.x || x.y != y.y || x.score != y.score) return false;
  }
  return true;
}

// Waits up to 20 s (a loaded machine may leave a retiring worker unscheduled) for the process to
// have at most `most` threads; its count at the end.
std::size_t ThreadsWithin(std::size_t most) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::size_t now = ProcessThreads().size();
  while (now > most && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    now = ProcessThreads().size();
  }
  return now;
}

TEST(ThreadCap, AtMostTheProcessorsAndTheExtraWorkersLeaveWhenIdle) {
  const std::size_t processors = AllowedProcessors(0).size();
  const std::size_t defaultTeam =
      std::min<std::size_t>(static_cast<std::size_t>(omp_get_max_threads()), processors);
  const GrayScene scene = MakeGrayScene(800, 600, 16, 12);
  const std::size_t base = ProcessThreads().size();
  const Found alone = SearchGray(scene, 1);
  ASSERT_EQ(IMGSEEK_OK, alone.status);
  const std::vector<std::uint8_t> edgesAlone = Edges(scene, 1);

  for (std::int32_t threads : {100, 10000, 2147483647}) {
    EXPECT_TRUE(Same(alone, SearchGray(scene, threads))) << threads << " threads";
    EXPECT_EQ(edgesAlone, Edges(scene, threads)) << threads << " threads";
    EXPECT_LE(ProcessThreads().size(), base + processors)
        << "after a call with threads = " << threads;
  }
  EXPECT_LE(ThreadsWithin(base + defaultTeam), base + defaultTeam)
      << "once idle, the default team's workers alone";

  // Calls that come as the extra workers are about to leave, or just after: the same answers.
  for (int round = 0; round < 8; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 15 * round));
    EXPECT_TRUE(Same(alone, SearchGray(scene, static_cast<std::int32_t>(processors))))
        << "round " << round;
  }
  EXPECT_LE(ProcessThreads().size(), base + processors);
  EXPECT_LE(ThreadsWithin(base + defaultTeam), base + defaultTeam) << "idle again";
}

}  // namespace
}  // namespace imgseek::test

#endif
