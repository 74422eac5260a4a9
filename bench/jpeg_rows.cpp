/*
 * Times JPEG decoding of generated colour pictures encoded once in memory at quality 90. Our grey
 * decode is set against the peer's on one thread and on all, then our decode to colour planes is
 * set against our own grey decode. The second comparison needs no peer, so it is printed in either
 * case.
 */
#include "jpeg_rows.h"

#include <cstdio>
#include <functional>
#include <string>

#include "contenders.h"
#include "decode/decode_colour.h"
#include "mode_rows.h"
#include "scenes.h"
#include "scenes_encode.h"
#include "timing.h"

namespace bench {
void RunJpegRows(const Options& options) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 5 : 15;
  const Contender& ours = Ours();
  const Contender* peer = Peer();
  std::printf(
      "\nJPEG q90 colour photographs and a screenshot (\"shot\"): medians of %d alternating "
      "rounds, "
      "milliseconds, one thread and all (both sides)\n\n",
      rounds);
  std::printf("| %-9s | %-34s | %10s | %9s | %6s |\n", "image", "task", "imgseek ms", "other ms",
              "ratio");
  std::printf(
      "|-----------|------------------------------------|------------|-----------|--------|\n");
  struct Size {
    const char* name;
    int width, height;
    SceneKind scene;
  };
  for (const Size& size : {Size{"1920x1080", 1920, 1080, SceneKind::Photo},
                           Size{"1080 shot", 1920, 1080, SceneKind::Screenshot},
                           Size{"3840x2160", 3840, 2160, SceneKind::Photo}}) {
    // Text matching either the size name or the word "JPEG" keeps a picture: "shot" picks the
    // screenshot alone, "JPEG" keeps all three, and "PNG" leaves just the headings.
    if (!options.only.empty() && std::string(size.name).find(options.only) == std::string::npos &&
        std::string("JPEG").find(options.only) == std::string::npos)
      continue;
    const Rgb picture = MakeRgb(size.scene, size.width, size.height);
    Bytes file;
    bench_encode_rgb_jpeg(picture.rgb.data(), size.width, size.height, 90, &file);
    auto row = [&](const char* task, const Timed& t) {
      std::printf("| %-9s | %-34s | %10.2f | %9.2f | %6.3f |\n", size.name, task, t.oursMs,
                  t.peerMs, t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0);
      std::fflush(stdout);
    };
    // Shared by both comparisons: our side against the peer, and the "other" side of the colour
    // planes row.
    auto grey = [&] { return ours.decode(file); };
    // The single-thread pass comes first, so the colour planes row below finds our side set back
    // to all threads.
    if (peer != nullptr)
      for (const int threads : {1, 0}) {
        ours.setThreads(threads);
        peer->setThreads(threads);
        row(threads == 1 ? "grey decode vs imdecode grey, 1 thr"
                         : "grey decode vs imdecode grey, all",
            TimeRounds(rounds, grey, [&] { return peer->decode(file); }));
      }
    // Here the ratio is the cost of colour relative to grey: 12 ms against 8 ms prints 1.500.
    row("colour planes vs our grey decode",
        TimeRounds(
            rounds,
            [&] {
              const imgseek::ColourDecodeOutcome o = imgseek::DecodeColourWithin(
                  file.data(), static_cast<std::int32_t>(file.size()), 0, false, 0);
              // The outcome is destroyed as the lambda returns, so freeing the planes counts
              // towards the time.
              return o.planes[0].size();
            },
            grey));
  }
}

}  // namespace bench
