/*
 * Measures what the colour, masked and multi-scale search modes cost on an RGB photograph. A
 * template is cut from the scene, a Call describes each variant, and the local Ours turns it into
 * library options and returns the number of matches. The first rows compare a mode with our own
 * grey search of the same pictures; the later ones, printed if the peer supports the modes,
 * compare it with OpenCV. The picture and mask helpers at the top are shared with other benchmarks
 * through the header.
 */
#include "mode_rows.h"

#include <omp.h>

#include <cstdio>
#include <functional>
#include <string>

#include "contenders.h"
#include "imgseek.h"
#include "scenes.h"
#include "timing.h"

namespace bench {

// Three grey scenes of the same kind but different seeds become the channels, so the colours carry
// detail that a grey reduction would merge.
Rgb MakeRgb(SceneKind kind, int width, int height) {
  const Gray r = MakeScene(kind, width, height, 1), g = MakeScene(kind, width, height, 5),
             b = MakeScene(kind, width, height, 9);
  Rgb out{width, height, std::vector<std::uint8_t>(r.pixels.size() * 3)};
  for (std::size_t i = 0; i < r.pixels.size(); ++i)
    out.rgb[3 * i] = r.pixels[i], out.rgb[3 * i + 1] = g.pixels[i],
                out.rgb[3 * i + 2] = b.pixels[i];
  return out;
}

// Copies whole rows of size * 3 bytes. The block must lie inside the picture: x + size <= width
// and y + size <= height.
Rgb CropRgb(const Rgb& p, int x, int y, int size) {
  Rgb out{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 3)};
  for (int r = 0; r < size; ++r)
    for (int k = 0; k < size * 3; ++k)
      out.rgb[(static_cast<std::size_t>(r) * size) * 3 + k] =
          p.rgb[(static_cast<std::size_t>(y + r) * p.width + x) * 3 + k];
  return out;
}

std::vector<std::uint8_t> Disc(int size) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The centre lies between pixels for an even size. At size 24 it is 11.5 and the squared
      // radius is 144: the corner gives 264.5 and is outside, while (0, 11) gives 132.5 and is
      // inside.
      const double dx = x - (size - 1) / 2.0, dy = y - (size - 1) / 2.0;
      m[static_cast<std::size_t>(y) * size + x] = dx * dx + dy * dy <= size * size / 4.0 ? 255 : 0;
    }
  return m;
}

namespace {

// The defaults describe a plain grey search at one scale. Mask and scales are borrowed pointers,
// so the vectors must outlive each search made with this Call.
struct Call {
  std::int32_t mode = IMGSEEK_GRAY;
  const std::vector<std::uint8_t>* mask = nullptr;
  const std::vector<double>* scales = nullptr;
  int threads = 0;
};

std::size_t Ours(const Rgb& source, const Rgb& templ, double threshold, const Call& call) {
  imgseek_image s{source.rgb.data(), 0, IMGSEEK_RGB24, source.width, source.height, 0};
  imgseek_image t{templ.rgb.data(), 0, IMGSEEK_RGB24, templ.width, templ.height, 0};
  // Declared outside the mask branch because the options keep its address until imgseek_search has
  // run.
  imgseek_image m{};
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = threshold;
  o.threads = call.threads;
  o.mode = call.mode;
  if (call.mask != nullptr) {
    m = {call.mask->data(), 0, IMGSEEK_GRAY8, templ.width, templ.height, 0};
    o.mask_kind = IMGSEEK_MASK_IMAGE, o.mask = &m;
  }
  if (call.scales != nullptr)
    o.scales = call.scales->data(), o.scale_count = static_cast<std::int32_t>(call.scales->size());
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  imgseek_search(&s, &t, &o, &matches, &count, nullptr);
  // The library allocates the match array, so it goes back through FreeMemory once the count is
  // all that is needed.
  FreeMemory(matches);
  return static_cast<std::size_t>(count);
}

void Print(const char* policy, int threads, const std::string& what, const Timed& t) {
  char figures[48];
  std::snprintf(figures, sizeof figures, "%zu / %zu", t.oursFigure, t.peerFigure);
  std::printf("| %-7s | %-3s | %-9s | %-7s | %-34s | %10.2f | %9.2f | %6.3f | %-15s |\n", policy,
              threads == 1 ? "1" : "all", "1920x1080", "rgb", what.c_str(), t.oursMs, t.peerMs,
              t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0, figures);
  std::fflush(stdout);
}

}  // namespace

// With allThreadsOnly set the one-thread rows are left out, which halves the table for a policy
// that does not affect them.
void RunModeRows(const Options& options, const char* policy, bool allThreadsOnly) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 3 : 7;
  const Rgb scene = MakeRgb(SceneKind::Photo, 1920, 1080);
  const std::vector<double> scales = {0.8, 1.0, 1.25, 1.5};
  const std::vector<int> threadList = allThreadsOnly ? std::vector<int>{0} : std::vector<int>{1, 0};
  for (int size : {24, 64}) {
    int x, y;
    TemplateSpot(SceneKind::Photo, scene.width, scene.height, size, x, y);
    const Rgb templ = CropRgb(scene, x, y, size);
    const std::vector<std::uint8_t> mask = Disc(size);
    const double threshold = 0.9;
    for (int threads : threadList) {
      // OpenMP takes an explicit count, so 0 is translated to the number of processors here, while
      // the search options and the peer receive the 0 itself.
      omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
      if (Peer() != nullptr) Peer()->setThreads(threads);
      auto row = [&](const std::string& what, const std::function<std::size_t()>& ours,
                     const std::function<std::size_t()>& other) {
        // Filtering happens before TimeRounds, so a skipped row costs no measuring time.
        if (!options.only.empty() && what.find(options.only) == std::string::npos) return;
        Print(policy, threads, what, TimeRounds(rounds, ours, other));
      };
      const std::string t = std::to_string(size) + "x" + std::to_string(size);
      Call grey, colour, masked, scaled, colourMasked;
      grey.threads = colour.threads = masked.threads = scaled.threads = colourMasked.threads =
          threads;
      colour.mode = colourMasked.mode = IMGSEEK_COLOR;
      masked.mask = colourMasked.mask = &mask;
      scaled.scales = &scales;
      // Makes a callable for TimeRounds. The Call is captured by copy and the pictures by
      // reference, so the callable must be used within this loop iteration.
      auto ours = [&](const Call& c) {
        return [&, c] { return Ours(scene, templ, threshold, c); };
      };
      // In these three rows the peer column holds our own grey search, timed anew for each row: 30
      // ms in colour against 10 ms in grey prints 3.000.
      row("modes " + t + " colour vs our grey", ours(colour), ours(grey));
      row("modes " + t + " masked vs our grey", ours(masked), ours(grey));
      row("modes " + t + " 4 scales vs one (grey)", ours(scaled), ours(grey));
      if (PeerHasModes()) {
        row("modes " + t + " colour vs OpenCV", ours(colour),
            [&] { return PeerSearchColour(scene, templ, threshold); });
        row("modes " + t + " masked colour vs OpenCV", ours(colourMasked),
            [&] { return PeerSearchMasked(scene, templ, mask, threshold); });
      }
    }
  }
  // The OpenMP setting outlives this function, so the count goes back to one thread per processor
  // for whatever runs next.
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace bench
