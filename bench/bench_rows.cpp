/*
 * Times searches, edge maps and decoding on generated scenes and prints one table row per
 * measurement, beside a second contender or a second path of the library where there is one.
 * RunRows builds a Runner whose Run picks the groups of rows. Search, SearchFiles, WorstCase,
 * Edges and PixelInterface pass two closures to Time, which applies the filter, sets the thread
 * count, measures through TimeRounds and hands the result to PrintRow. Throughput, Suppression and
 * LargeTemplates bypass Time, so each applies the filter itself. A thread count outlasts the row
 * that set it.
 */
#include "bench_rows.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bound_rows.h"
#include "contenders.h"
#include "imgseek.h"
#include "match/suppress/suppress_overlaps.h"
#include "mode_rows.h"
#include "reference/match_reference.h"
#include "scenes.h"
#include "timing.h"

namespace bench {
namespace {

// The name is what the image column shows and what the filter searches. Nothing derives it from
// width and height, so change the three together.
struct Size {
  const char* name;
  int width, height;
};
const Size k1080p{"1920x1080", 1920, 1080};
const Size k4K{"3840x2160", 3840, 2160};

// Both contenders get these limits. The row text "edges photo 50/150" is written out separately in
// Edges and has to follow a change here.
constexpr double kCannyLow = 50, kCannyHigh = 150;

// imgseek_search on a BGRA source and a grey template, both packed: the matches found.
std::size_t SearchBgra(const std::vector<std::uint8_t>& bgra, int width, int height,
                       const Gray& templ, double threshold) {
  imgseek_image source{bgra.data(), 0, IMGSEEK_BGRA32, width, height, 0};
  imgseek_image t{templ.pixels.data(), 0, IMGSEEK_GRAY8, templ.width, templ.height, 0};
  imgseek_search_options options;
  // The options start uninitialised, so this must come before the threshold is set.
  imgseek_search_options_init(&options);
  options.threshold = threshold;
  // Both outputs start empty, so a call that writes neither of them counts as 0 matches.
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  imgseek_search(&source, &t, &options, &matches, &count, nullptr);
  FreeMemory(matches);
  return static_cast<std::size_t>(count);
}

// The labels of one row. Time also uses threads as the setting for the run, and its filter looks
// in image, input and what.
struct Row {
  const char* policy;
  int threads;  // 0: all
  std::string image, input, what;
};

// The ratio is our time over the other one: 5 ms against 10 ms prints 0.500, so below 1 means ours
// is faster. Without a second contender both columns keep their "-" and only our figure is shown.
void PrintRow(const Row& row, const Timed& t, bool withPeer) {
  char ratio[16] = "-", peer[16] = "-", figures[48];
  if (withPeer) {
    std::snprintf(peer, sizeof peer, "%.2f", t.peerMs);
    std::snprintf(ratio, sizeof ratio, "%.3f", t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0);
    std::snprintf(figures, sizeof figures, "%zu / %zu", t.oursFigure, t.peerFigure);
  } else {
    std::snprintf(figures, sizeof figures, "%zu", t.oursFigure);
  }
  // The column widths repeat those in PrintHeader. Text longer than its column is not cut but
  // pushes the rest of the row to the right.
  std::printf("| %-7s | %-3s | %-9s | %-7s | %-34s | %10.2f | %9s | %6s | %-15s |\n", row.policy,
              row.threads == 1 ? "1" : "all", row.image.c_str(), row.input.c_str(),
              row.what.c_str(), t.oursMs, peer, ratio, figures);
  // Later rows can take seconds, so each one is pushed out as soon as it is known, even when the
  // output is a pipe or a file.
  std::fflush(stdout);
}

class Runner {
 public:
  // A positive round count from the options wins over quick; zero or a negative one falls back to
  // 3 or 7.
  Runner(const Options& options, const char* policy, bool allThreadsOnly)
      : options_(options), policy_(policy), allThreadsOnly_(allThreadsOnly),
        rounds_(options.rounds > 0 ? options.rounds
                : options.quick    ? 3
                                   : 7),
        peer_(Peer()) {}

  // The thread counts a group loops over, where 0 stands for all threads.
  std::vector<int> Threads() const {
    if (allThreadsOnly_) return {0};
    return {1, 0};
  }

  // With ownPeer the second function is another path of ours, timed whatever the peer.
  void Time(const Row& row, const std::function<std::size_t()>& ours,
            const std::function<std::size_t()>& peer, bool ownPeer = false) {
    // A row is dropped only when the text occurs in none of its three labels. The match is a
    // case-sensitive substring: "1080" keeps the rows whose image is "1920x1080".
    if (!options_.only.empty() && row.what.find(options_.only) == std::string::npos &&
        row.image.find(options_.only) == std::string::npos &&
        row.input.find(options_.only) == std::string::npos)
      return;
    // Set before the timing starts and on both contenders, so that the two run under the same
    // count.
    Ours().setThreads(row.threads);
    if (peer_) peer_->setThreads(row.threads);
    // Callers pass closures that dereference peer_ without a check. Replacing them by nullptr here
    // when there is no peer is what keeps them from being called.
    const bool second = ownPeer || peer_ != nullptr;
    PrintRow(row, TimeRounds(rounds_, ours, second ? peer : nullptr), second);
  }

  // Prints a row for each template side, case and thread count. A case pairs "the template is in
  // the scene" with the threshold to search at.
  void Search(const Size& size, SceneKind kind, const std::vector<int>& templates,
              const std::vector<std::pair<bool, double>>& cases) {
    const Gray scene = MakeScene(kind, size.width, size.height, 1);
    // The same kind and size as the scene but with other content, so a crop from it gives the
    // template for the "absent" rows.
    const Gray other = MakeScene(kind, size.width, size.height, 2);
    for (int t : templates) {
      int x, y;
      TemplateSpot(kind, size.width, size.height, t, x, y);
      // Both crops come from the same spot and have the same size, so found and absent rows differ
      // in the template's content alone.
      const Gray found = Crop(scene, x, y, t), missing = Crop(other, x, y, t);
      for (const auto& [present, minimum] : cases) {
        const Gray& templ = present ? found : missing;
        const double threshold =
            minimum;  // a plain variable: lambdas cannot capture bindings in C++17
        for (int threads : Threads()) {
          char what[64];
          std::snprintf(what, sizeof what, "search %s %dx%d %s >= %.2f", Name(kind), t, t,
                        present ? "found" : "absent", threshold);
          Time(
              {policy_, threads, size.name, "pixels", what},
              [&] { return Ours().searchPixels(scene, templ, threshold); },
              [&] { return peer_->searchPixels(scene, templ, threshold); });
        }
      }
    }
  }

  // Source and template share a format, so a search row includes decoding both, and the "decode
  // only" row before it shows the source's part of that cost. Only all-thread rows are made: three
  // template sides give 4 rows per format, 12 in all.
  void SearchFiles(const Size& size, const std::vector<int>& templates) {
    const Gray scene = MakeScene(SceneKind::Photo, size.width, size.height, 1);
    for (FileFormat format : {FileFormat::Bmp, FileFormat::Png, FileFormat::Jpeg}) {
      // Encoding happens outside the closures and is not part of any time.
      const Bytes file = Encode(scene, format);
      Time(
          {policy_, 0, size.name, Name(format), "decode only"}, [&] { return Ours().decode(file); },
          [&] { return peer_->decode(file); });
      for (int t : templates) {
        int x, y;
        TemplateSpot(SceneKind::Photo, size.width, size.height, t, x, y);
        const Bytes templ = Encode(Crop(scene, x, y, t), format);
        char what[64];
        std::snprintf(what, sizeof what, "search photo %dx%d found >= 0.80", t, t);
        Time(
            {policy_, 0, size.name, Name(format), what},
            [&] { return Ours().searchFiles(file, templ, 0.8); },
            [&] { return peer_->searchFiles(file, templ, 0.8); });
      }
    }
  }

  // The direct path's rate on one thread: exact multiply-adds (placements x template pixels) per
  // second, for the templates it serves (8 to 24 pixels a side), next to the processor's 16-bit
  // multiply-add peak.
  void Throughput() {
    if (allThreadsOnly_) return;
    // The filter is looked up in the word "throughput", not in the printed text, so "through"
    // selects these rows and "photo" does not.
    if (!options_.only.empty() &&
        std::string("throughput").find(options_.only) == std::string::npos)
      return;
    const Gray scene = MakeScene(SceneKind::Photo, k1080p.width, k1080p.height, 1);
    for (int t : {8, 16, 24}) {
      int x, y;
      TemplateSpot(SceneKind::Photo, k1080p.width, k1080p.height, t, x, y);
      const Gray templ = Crop(scene, x, y, t);
      Ours().setThreads(1);
      const Timed timed = TimeRounds(
          rounds_, [&] { return Ours().searchPixels(scene, templ, 0.8); }, nullptr);
      // For t = 8 this is 1913 x 1073 placements x 64 pixels = 131,369,536 multiply-adds.
      const double macs =
          static_cast<double>(k1080p.width - t + 1) * (k1080p.height - t + 1) * t * t;
      // Dividing by milliseconds x 10^6 gives billions a second: the 131,369,536 of the 8 x 8
      // template in 10 ms would print 13.1.
      std::printf(
          "| %-7s | 1   | %-9s | pixels  | direct path %dx%d: %5.1f billion exact multiply-adds a "
          "second (%.2f ms) |\n",
          policy_, k1080p.name, t, t, macs / (timed.oursMs * 1e6), timed.oursMs);
    }
    // Puts the default count back, because the single thread set above would otherwise stay in
    // force after this method.
    Ours().setThreads(0);
  }

  // A threshold of -1 is the bottom of the normalised correlation range, so it filters out next to
  // nothing. An 8 x 8 template has 1913 x 1073 = 2,052,649 placements in this frame, which makes
  // the handling of candidates the heavy part.
  void WorstCase() {
    const Gray scene = MakeScene(SceneKind::Photo, k1080p.width, k1080p.height, 1);
    int x, y;
    TemplateSpot(SceneKind::Photo, k1080p.width, k1080p.height, 8, x, y);
    const Gray templ = Crop(scene, x, y, 8);
    for (int threads : Threads())
      Time(
          {policy_, threads, k1080p.name, "pixels", "worst case: 8x8 >= -1"},
          [&] { return Ours().searchPixels(scene, templ, -1.0); },
          [&] { return peer_->searchPixels(scene, templ, -1.0); });
  }

  // The pixel rows run for each thread count, the file rows on all threads only and only when
  // files is set.
  void Edges(const Size& size, bool files) {
    const Gray scene = MakeScene(SceneKind::Photo, size.width, size.height, 1);
    for (int threads : Threads())
      Time(
          {policy_, threads, size.name, "pixels", "edges photo 50/150"},
          [&] { return Ours().edgesPixels(scene, kCannyLow, kCannyHigh); },
          [&] { return peer_->edgesPixels(scene, kCannyLow, kCannyHigh); });
    if (!files) return;
    for (FileFormat format : {FileFormat::Bmp, FileFormat::Png, FileFormat::Jpeg}) {
      const Bytes file = Encode(scene, format);
      Time(
          {policy_, 0, size.name, Name(format), "edges photo 50/150"},
          [&] { return Ours().edgesFile(file, kCannyLow, kCannyHigh); },
          [&] { return peer_->edgesFile(file, kCannyLow, kCannyHigh); });
    }
  }

  // 10^5 candidates of an 8 x 8 template over a 1080p frame with scores in 1/1000 steps
  // (many ties): the grid walk against the pairwise walk over the same sorted list.
  void Suppression() {
    if (!options_.only.empty() && std::string("suppress").find(options_.only) == std::string::npos)
      return;
    // The fixed seed repeats the same candidates from run to run, so times can be compared.
    std::mt19937 random(7);
    // The bounds are inclusive: 1920 - 8 = 1912 and 1080 - 8 = 1072 are the last positions where
    // the template still fits. A thousand score levels for 100,000 candidates leave about 100
    // sharing each score.
    std::uniform_int_distribution<int> px(0, 1912), py(0, 1072), level(0, 999);
    std::vector<imgseek::MatchCandidate> candidates(100000);
    for (auto& c : candidates) c = {px(random), py(random), level(random) / 1000.0};
    // A sorted copy for the two walks compared further down; candidates itself stays unsorted for
    // the timed calls.
    std::vector<imgseek::MatchCandidate> sorted = candidates;
    imgseek::SortByScore(sorted);
    std::size_t grid = 0;
    const Timed t = TimeRounds(
        rounds_,
        [&] {
          // Each round starts from a fresh copy of the unsorted list, so no round gets the result
          // of the one before. The copying is part of the measured time.
          std::vector<imgseek::MatchCandidate> work = candidates;
          grid = imgseek::SuppressOverlaps(work, 8, 8, 0.5).size();
          return grid;
        },
        nullptr);
    PrintRow({policy_, 1, k1080p.name, "list", "suppress 100,000 candidates 8x8"}, t, false);
    // The comparison below belongs to the full run alone. With a filter, even "suppress", or with
    // quick set, the method ends after the row above.
    if (!options_.only.empty()) return;
    if (options_.quick) return;
    const auto start = std::chrono::steady_clock::now();
    const auto pairwise = imgseek::SuppressSortedPairwise(sorted, 8, 8, 0.5);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto viaGrid = imgseek::SuppressSortedGrid(sorted, 8, 8, 0.5);
    // The sizes are compared first, which keeps the index valid in both lists, and the loop stops
    // at the first difference. Positions are compared in order, scores are not.
    bool same = pairwise.size() == viaGrid.size();
    for (std::size_t i = 0; same && i < pairwise.size(); ++i)
      same = pairwise[i].x == viaGrid[i].x && pairwise[i].y == viaGrid[i].y;
    char what[96];
    std::snprintf(what, sizeof what,
                  "pairwise walk, same list: %.0f ms; grid keeps the same %zu: %s", ms,
                  pairwise.size(), same ? "yes" : "NO");
    std::printf("| %-7s | 1   | %-9s | list    | %s |\n", policy_, k1080p.name, what);
  }

  // The 1.1 interface on a screenshot held as BGRA pixels, against our own grey-pixel search of
  // the same images (the cost of reading the colour buffer) and against the same search through
  // MatchTemplateBytes with the screenshot as PNG (what a caller without pixel input pays). The
  // "peer" columns of these rows are our own other path, named in the task.
  void PixelInterface(SceneKind kind) {
    const Gray scene = MakeScene(kind, k1080p.width, k1080p.height, 1);
    int x, y;
    TemplateSpot(kind, k1080p.width, k1080p.height, 24, x, y);
    const Gray templ = Crop(scene, x, y, 24);
    // Four bytes a pixel: a grey value of 90 becomes 90, 90, 90 and an alpha of 255, so the colour
    // buffer shows the same picture as the grey scene.
    std::vector<std::uint8_t> bgra(scene.pixels.size() * 4);
    for (std::size_t i = 0; i < scene.pixels.size(); ++i)
      bgra[4 * i] = bgra[4 * i + 1] = bgra[4 * i + 2] = scene.pixels[i], bgra[4 * i + 3] = 255;
    // Encoded once, ahead of the timing, so the file call pays for decoding but not for encoding.
    const Bytes sourcePng = EncodeRgbaPng(scene), templPng = EncodeRgbaPng(templ);
    // Shared by both rows below and measured again in each, next to the path it is compared with.
    auto pixelCall = [&] { return SearchBgra(bgra, scene.width, scene.height, templ, 0.95); };
    for (int threads : Threads()) {
      Time(
          {policy_, threads, k1080p.name, "bgra",
           std::string("1.1 ") + Name(kind) + " 24x24 vs grey pixels"},
          pixelCall, [&] { return Ours().searchPixels(scene, templ, 0.95); }, /*ownPeer=*/true);
      Time(
          {policy_, threads, k1080p.name, "bgra",
           std::string("1.1 ") + Name(kind) + " 24x24 vs PNG file call"},
          pixelCall, [&] { return Ours().searchFiles(sourcePng, templPng, 0.95); },
          /*ownPeer=*/true);
    }
  }

  // Templates beyond one transform's error bound, each searched once on all threads (a call
  // takes seconds): the largest a 2^27-pixel source admits, and 1000 x 1000 crops. Run without
  // --quick, or with --only=large.
  void LargeTemplates() {
    // Without a filter these rows depend on quick alone. With one, the text must be part of
    // "large", and then they run even when quick is set.
    if (options_.only.empty() ? options_.quick
                              : std::string("large").find(options_.only) == std::string::npos)
      return;
    struct Case {
      Size size;
      int w, h;
    };
    // The last case takes one pixel more than half of each side, 16384 / 2 + 1 by 8192 / 2 + 1, in
    // a source of 16384 x 8192 = 2^27 pixels.
    const Case cases[] = {{{"3840x2160", 3840, 2160}, 1000, 1000},
                          {{"16384x8192", 16384, 8192}, 1000, 1000},
                          {{"16384x8192", 16384, 8192}, 8193, 4097}};
    for (const Case& c : cases) {
      const Gray scene = MakeScene(SceneKind::Photo, c.size.width, c.size.height, 1);
      Gray templ;
      templ.width = c.w, templ.height = c.h;
      // Crop takes a single side length, so the rectangle is copied row by row here. In the first
      // case x0 = 2840 / 3 = 946 and y0 = 1160 / 2 = 580, and row y starts at pixel (580 + y) *
      // 3840 + 946.
      const int x0 = (c.size.width - c.w) / 3, y0 = (c.size.height - c.h) / 2;
      for (int y = 0; y < c.h; ++y)
        templ.pixels.insert(templ.pixels.end(), scene.pixels.begin() + (y0 + y) * scene.width + x0,
                            scene.pixels.begin() + (y0 + y) * scene.width + x0 + c.w);
      Ours().setThreads(0);
      const auto start = std::chrono::steady_clock::now();
      // Filled by hand from a single call instead of by TimeRounds; the peer fields are not
      // printed, since PrintRow is told there is no peer.
      Timed t;
      t.oursFigure = Ours().searchPixels(scene, templ, 0.95);
      t.oursMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
      char what[64];
      std::snprintf(what, sizeof what, "large %dx%d found >= 0.95, once", c.w, c.h);
      PrintRow({policy_, 0, c.size.name, "pixels", what}, t, false);
    }
  }

  void Run() {
    // A filter that is part of "large" or "bounds" selects that group and nothing else. The test
    // goes this way round, so a very short filter such as "a" also ends up here. The bounds rows
    // run only through such a filter.
    if (!options_.only.empty() && std::string("large").find(options_.only) != std::string::npos) {
      LargeTemplates();
      return;
    }
    if (!options_.only.empty() && std::string("bounds").find(options_.only) != std::string::npos) {
      RunBoundRows(options_, policy_);
      return;
    }
    RunModeRows(options_, policy_, allThreadsOnly_);
    PixelInterface(SceneKind::Screenshot);
    PixelInterface(SceneKind::Photo);
    // The template sides in pixels. On the 1080p photo scene all six are used even when quick is
    // set: 6 sides x 3 cases x 2 thread counts = 36 rows, against 60 with the five cases of a full
    // run.
    const std::vector<int> all = {8, 16, 24, 48, 64, 128};
    // Found at 0.8, 0.9 and 0.95 on both scenes and sizes (the thresholds users set, where the
    // pruned scan drops what cannot reach them), beside the absent rows.
    const std::vector<std::pair<bool, double>> photoFinds =
        options_.quick
            ? std::vector<std::pair<bool, double>>{{true, 0.8}, {true, 0.9}, {false, 0.95}}
            : std::vector<std::pair<bool, double>>{
                  {true, 0.8}, {false, 0.8}, {true, 0.9}, {true, 0.95}, {false, 0.95}};
    const std::vector<std::pair<bool, double>> screenFinds =
        options_.quick
            ? std::vector<std::pair<bool, double>>{{true, 0.9}, {true, 0.95}, {false, 0.95}}
            : std::vector<std::pair<bool, double>>{
                  {true, 0.8}, {true, 0.9}, {true, 0.95}, {false, 0.95}};
    // The full 4K cases contain no absent template.
    const std::vector<std::pair<bool, double>> finds = {{true, 0.8}, {true, 0.9}, {true, 0.95}};
    Search(k1080p, SceneKind::Photo, all, photoFinds);
    Search(k1080p, SceneKind::Screenshot, options_.quick ? std::vector<int>{16, 48} : all,
           screenFinds);
    Search(k4K, SceneKind::Photo, options_.quick ? std::vector<int>{48} : all,
           options_.quick ? std::vector<std::pair<bool, double>>{{true, 0.8}, {true, 0.9}} : finds);
    Search(k4K, SceneKind::Screenshot, options_.quick ? std::vector<int>{48} : all,
           options_.quick ? std::vector<std::pair<bool, double>>{{true, 0.9}} : finds);
    WorstCase();
    Throughput();
    // This row is labelled as one-thread, so it is left out together with the others of that kind.
    if (!allThreadsOnly_) Suppression();
    Edges(k1080p, true);
    Edges(k4K, !options_.quick);
    SearchFiles(k1080p, options_.quick ? std::vector<int>{24} : std::vector<int>{8, 24, 48});
    LargeTemplates();
  }

 private:
  Options options_;
  const char* policy_;
  bool allThreadsOnly_;
  int rounds_;
  const Contender* peer_;
};

}  // namespace

// Must keep the column widths of PrintRow. Without a peer the time column is headed "-", though
// rows that compare two of our own paths still fill it.
void PrintHeader() {
  std::printf(
      "| policy  | thr | image     | input   | %-34s | imgseek ms | %-9s | ratio  | %-15s |\n",
      "task", Peer() ? "peer ms" : "-", Peer() ? "found/bytes o/p" : "found/bytes");
  std::printf(
      "|---------|-----|-----------|---------|------------------------------------|------------|---"
      "--------|--------|-----------------|\n");
  std::fflush(stdout);
}

void RunRows(const Options& options, const char* policy, bool allThreadsOnly) {
  Runner(options, policy, allThreadsOnly).Run();
}

}  // namespace bench
