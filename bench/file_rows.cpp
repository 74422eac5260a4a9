/*
 * Times whole file-to-result calls: a template search and an edge map that start from encoded
 * bytes, so decoding is part of each figure. For each size a photograph and a template cut from it
 * are encoded in three formats, then both tasks run on one thread and on all, ours alternating
 * with the peer. Without a peer our figures are still printed.
 */
#include "file_rows.h"

#include <cstdio>
#include <functional>
#include <string>

#include "contenders.h"
#include "scenes.h"
#include "timing.h"

namespace bench {

void RunFileRows(const Options& options) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 3 : 7;
  const Contender& ours = Ours();
  const Contender* peer = Peer();
  std::printf(
      "files: medians of %d alternating rounds, milliseconds; peer: %s; ratio = imgseek / peer\n\n",
      rounds, peer ? peer->name : "none");
  std::printf("| %-9s | %-4s | %-3s | %-22s | %10s | %9s | %6s |\n", "image", "file", "thr", "task",
              "imgseek ms", "peer ms", "ratio");
  std::printf(
      "|-----------|------|-----|------------------------|------------|-----------|--------|\n");
  struct Size {
    const char* name;
    int width, height;
  };
  constexpr double kLow = 50, kHigh = 150;
  constexpr int kTemplate = 24;
  for (const Size& size : {Size{"1920x1080", 1920, 1080}, Size{"3840x2160", 3840, 2160}}) {
    const Gray scene = MakeScene(SceneKind::Photo, size.width, size.height, 1);
    int x, y;
    TemplateSpot(SceneKind::Photo, size.width, size.height, kTemplate, x, y);
    // Cut from the scene before encoding, so the search has a true match at (x, y). Scene and
    // template are then compressed separately, and in JPEG their losses need not agree.
    const Gray templ = Crop(scene, x, y, kTemplate);
    for (FileFormat format : {FileFormat::Bmp, FileFormat::Png, FileFormat::Jpeg}) {
      // The label joins size and format name, so --only can pick a size, a format, or one pair
      // with the space between them.
      const std::string label = std::string(size.name) + " " + Name(format);
      if (!options.only.empty() && label.find(options.only) == std::string::npos) continue;
      const Bytes file = Encode(scene, format), templFile = Encode(templ, format);
      for (int threads : {1, 0}) {
        // The thread count is a setting on each contender and not an argument of the calls, so it
        // must be set before the rows are timed.
        ours.setThreads(threads);
        if (peer != nullptr) peer->setThreads(threads);
        auto row = [&](const char* task, const Timed& t) {
          // The ratio prints as 0.000 when there is no positive peer time to divide by.
          std::printf("| %-9s | %-4s | %-3s | %-22s | %10.2f | %9.2f | %6.3f |\n", size.name,
                      Name(format), threads == 1 ? "1" : "all", task, t.oursMs, t.peerMs,
                      t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0);
          std::fflush(stdout);
        };
        // The empty std::function stands for a missing peer. The lambda that dereferences peer is
        // built only when the pointer is not null.
        row("search 24x24 >= 0.80",
            TimeRounds(
                rounds, [&] { return ours.searchFiles(file, templFile, 0.8); },
                peer ? std::function<std::size_t()>(
                           [&] { return peer->searchFiles(file, templFile, 0.8); })
                     : std::function<std::size_t()>()));
        row("edges 50/150", TimeRounds(
                                rounds, [&] { return ours.edgesFile(file, kLow, kHigh); },
                                peer ? std::function<std::size_t()>(
                                           [&] { return peer->edgesFile(file, kLow, kHigh); })
                                     : std::function<std::size_t()>()));
      }
    }
  }
  // Leaves both contenders on all threads, even when --only skipped every row.
  ours.setThreads(0);
  if (peer != nullptr) peer->setThreads(0);
}

}  // namespace bench
