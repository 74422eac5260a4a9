// Fixtures shared by the edge-pipeline tests: smoothed-like pattern images, a table of threshold
// pairs, and a scoped OpenMP thread count.
#pragma once

#include <omp.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace imgseek::test {

// Kinds 0 ... kPatternKinds-1: random bytes (every gradient up to +-1020), flat areas with steps
// (ties everywhere), ramps at several angles, a checkerboard, noise of one level, a parabola
// with sparse spikes. w x h bytes, packed.
constexpr int kPatternKinds = 6;
std::vector<std::uint8_t> Pattern(int kind, int w, int h, std::uint32_t seed);

struct Thresholds {
  double low, high;
};
// Ordered and reversed, equal, negative, zero, NaN in either or both, beyond every gradient.
inline constexpr double kNaNThreshold = std::numeric_limits<double>::quiet_NaN();
inline constexpr Thresholds kThresholds[] = {{20, 60},
                                             {60, 20},
                                             {40, 40},
                                             {-5, -1},
                                             {-1, 30},
                                             {0, 0},
                                             {kNaNThreshold, 50},
                                             {50, kNaNThreshold},
                                             {kNaNThreshold, kNaNThreshold},
                                             {1e9, 1e9},
                                             {3, 8}};

// Sets the OpenMP thread count for a scope.
class ThreadCount {
 public:
  explicit ThreadCount(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
  ~ThreadCount() { omp_set_num_threads(saved_); }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

 private:
  int saved_;
};

}  // namespace imgseek::test
