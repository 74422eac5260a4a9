/*
 * Times searches with large templates on RGB photo scenes and prints each time against a base
 * time. RunBoundRows makes the scene and the template and describes each variant in a Call,
 * SearchMs turns that into library options and returns a median, and Print writes the row. The
 * first loop sets colour, masked and both together against grey; the second sets grey on 4 and on
 * all threads against one. Each base is measured once and shared by the rows printed after it, and
 * the matches found are not compared.
 */
#include "bound_rows.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "imgseek.h"
#include "mode_rows.h"
#include "scenes.h"

namespace bench {
namespace {

// What varies between two searches of the same images. The mask is borrowed, with null for none,
// and must outlive the call; 0 threads is used for the "all" rows.
struct Call {
  std::int32_t mode = IMGSEEK_GRAY;
  const std::vector<std::uint8_t>* mask = nullptr;
  int threads = 0;
};

// The median time in milliseconds of `rounds` searches (no untimed call first: each takes
// long enough that a warm cache does not matter).
double SearchMs(const Rgb& source, const Rgb& templ, const Call& call, int rounds) {
  imgseek_image s{source.rgb.data(), 0, IMGSEEK_RGB24, source.width, source.height, 0};
  imgseek_image t{templ.rgb.data(), 0, IMGSEEK_RGB24, templ.width, templ.height, 0};
  // Declared outside the branch below because the options keep its address until the searches are
  // done.
  imgseek_image m{};
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = 0.9;
  // The count travels with each call here, not through a contender's setThreads.
  o.threads = call.threads;
  o.mode = call.mode;
  if (call.mask != nullptr) {
    m = {call.mask->data(), 0, IMGSEEK_GRAY8, templ.width, templ.height, 0};
    o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = &m;
  }
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    imgseek_match* matches = nullptr;
    std::int32_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    imgseek_search(&s, &t, &o, &matches, &count, nullptr);
    // The clock is read before the matches are released, so freeing them is not timed.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    FreeMemory(matches);
  }
  std::sort(ms.begin(), ms.end());
  // With an even number of rounds this is the upper of the two middle values: index 2 of 4. An
  // empty list has no element here, so rounds must be at least 1, which the caller ensures.
  return ms[ms.size() / 2];
}

// The ratio is ms over otherMs: 10 ms against a base of 40 prints 0.250. The last column holds "-"
// because no match count is passed in.
void Print(const char* policy, int threads, int side, const std::string& what, double ms,
           double otherMs) {
  char image[16];
  std::snprintf(image, sizeof image, "%dx%d", side, side);
  std::printf("| %-7s | %-3d | %-9s | %-7s | %-34s | %10.2f | %9.2f | %6.3f | %-15s |\n", policy,
              threads, image, "rgb", what.c_str(), ms, otherMs, otherMs > 0 ? ms / otherMs : 0.0,
              "-");
  std::fflush(stdout);
}

}  // namespace

void RunBoundRows(const Options& options, const char* policy) {
  // One round unless the options ask for more; quick has no effect here.
  const int rounds = options.rounds > 0 ? options.rounds : 1;
  // Colour and masked against grey, 4 threads and all: templates of 200 to 1000 in 2000 x 2000
  // (one transform's bound, then the split's sub-templates), and of 2000 in 4000 x 4000 (the
  // split's largest sub-templates; 4 threads alone).
  struct Size {
    int side, size, threads;
  };
  const int all = omp_get_num_procs();
  for (const Size z :
       {Size{2000, 200, 4}, Size{2000, 250, 4}, Size{2000, 400, 4}, Size{2000, 600, 4},
        Size{2000, 750, 4}, Size{2000, 1000, 4}, Size{2000, 250, all}, Size{2000, 600, all},
        Size{2000, 1000, all}, Size{4000, 2000, 4}}) {
    const Rgb scene = MakeRgb(SceneKind::Photo, z.side, z.side);
    const int size = z.size;
    int x, y;
    TemplateSpot(SceneKind::Photo, scene.width, scene.height, size, x, y);
    const Rgb templ = CropRgb(scene, x, y, size);
    const std::vector<std::uint8_t> mask = Disc(size);
    Call grey, colour, masked, colourMasked;
    grey.threads = colour.threads = masked.threads = colourMasked.threads = z.threads;
    colour.mode = colourMasked.mode = IMGSEEK_COLOR;
    // Both masked variants point at the one disc made for this template size, which lives until
    // the end of the loop body.
    masked.mask = colourMasked.mask = &mask;
    const std::string t = std::to_string(size) + "x" + std::to_string(size);
    const double greyMs = SearchMs(scene, templ, grey, rounds);
    Print(policy, z.threads, z.side, "bounds " + t + " colour vs grey",
          SearchMs(scene, templ, colour, rounds), greyMs);
    Print(policy, z.threads, z.side, "bounds " + t + " masked vs grey",
          SearchMs(scene, templ, masked, rounds), greyMs);
    Print(policy, z.threads, z.side, "bounds " + t + " colour masked vs grey",
          SearchMs(scene, templ, colourMasked, rounds), greyMs);
  }
  // Grey near one transform's bound: all threads, and 4, against one.
  for (int side : {1000, 1500}) {
    const Rgb scene = MakeRgb(SceneKind::Photo, side, side);
    for (int size : {200, 230, 240, 248, 252, 256, 270, 300}) {
      int x, y;
      TemplateSpot(SceneKind::Photo, scene.width, scene.height, size, x, y);
      const Rgb templ = CropRgb(scene, x, y, size);
      // This "all" is a Call that hides the processor count of the same name above. Its threads
      // stay at 0, and the printed number is asked for again below.
      Call one, four, all;
      one.threads = 1, four.threads = 4;
      const double oneMs = SearchMs(scene, templ, one, rounds);
      const std::string t = std::to_string(size) + "x" + std::to_string(size);
      Print(policy, 4, side, "bounds " + t + " grey 4 vs 1 thread",
            SearchMs(scene, templ, four, rounds), oneMs);
      Print(policy, omp_get_num_procs(), side, "bounds " + t + " grey all vs 1 thread",
            SearchMs(scene, templ, all, rounds), oneMs);
    }
  }
}

}  // namespace bench
