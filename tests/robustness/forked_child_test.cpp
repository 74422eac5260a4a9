// A process forked after the library ran its threads (Python's multiprocessing does this by
// default on Linux) inherits OpenMP's pool without its threads. Its calls must answer as the
// parent's do, with any thread setting, and the parent must keep working.
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"

namespace imgseek::test {
namespace {

struct Inputs {
  Bytes source, templ;
};

Inputs MakeInputs() {
  // Large enough that every call spreads over the whole team.
  const int w = 800, h = 600;
  const auto pixels = TexturedGray(w, h, 17);
  return {EncodePng(pixels, w, h, 1), EncodePng(CropGray(pixels, w, 300, 200, 40, 30), 40, 30, 1)};
}

// What a child checks: the search through both interfaces and the edge map, with `threads`.
bool ChildAnswersAsTheParent(const Inputs& in, int threads, const std::string& expectedList,
                             const CannyResult& expectedEdges) {
  omp_set_num_threads(threads);
  if (Match(in.source, in.templ, 0.5) != expectedList) return false;
  const CannyResult edges = Canny(in.source, 50, 150);
  if (edges.null || edges.file != expectedEdges.file) return false;
  imgseek_image source{
      in.source.data(), static_cast<std::int64_t>(in.source.size()), IMGSEEK_ENCODED, 0, 0, 0};
  imgseek_image templ{
      in.templ.data(), static_cast<std::int64_t>(in.templ.size()), IMGSEEK_ENCODED, 0, 0, 0};
  imgseek_search_options options;
  imgseek_search_options_init(&options);
  options.threshold = 0.5;
  options.threads = threads;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  const std::int32_t status = imgseek_search(&source, &templ, &options, &matches, &count, nullptr);
  FreeMemory(matches);
  return status == IMGSEEK_OK && count > 0;
}

TEST(ForkedChild, AnswersWithAnyThreadCountAndTheParentGoesOn) {
  const Inputs in = MakeInputs();
  const auto expectedList = Match(in.source, in.templ, 0.5);  // the parent's pool is running now
  const CannyResult expectedEdges = Canny(in.source, 50, 150);
  ASSERT_TRUE(expectedList.has_value());
  ASSERT_FALSE(expectedEdges.null);

  for (int threads : {1, 2, 4, omp_get_num_procs()}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A hang would otherwise hold the suite: the alarm ends the child, which the parent sees.
      alarm(60);
      _exit(ChildAnswersAsTheParent(in, threads, *expectedList, expectedEdges) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "child with " << threads
        << " threads: " << (WIFSIGNALED(status) ? "killed (hung)" : "wrong answer");
    // The parent's own pool still serves it.
    EXPECT_EQ(expectedList, Match(in.source, in.templ, 0.5));
  }

  // A grandchild: forked from a child that has itself called.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    if (!ChildAnswersAsTheParent(in, 3, *expectedList, expectedEdges)) _exit(1);
    const pid_t grandchild = fork();
    if (grandchild == 0)
      _exit(ChildAnswersAsTheParent(in, 3, *expectedList, expectedEdges) ? 0 : 1);
    int status = 0;
    waitpid(grandchild, &status, 0);
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child and grandchild";
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
}  // namespace imgseek::test
