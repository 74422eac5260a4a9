/*
 * Shows what the pixel format of the input costs. The same photograph is held as grey, RGB and
 * BGRA, and a 24x24 search is timed on each, together with the reduction to grey alone. A second
 * table times opening and closing a source. The scenes built for the first table are kept and
 * reused by the second, and both use TimeRounds to alternate two formats, so its "ours" and "peer"
 * sides are here both our own library.
 */
#include "pixel_rows.h"

#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "busy_load.h"
#include "decode/reduce_to_gray.h"
#include "imgseek.h"
#include "mode_rows.h"
#include "scenes.h"
#include "timing.h"

namespace bench {
namespace {

// One picture in the three formats; the grey one is the reduction of the colour ones, so every
// call answers the same.
struct Formats {
  // A width of 0 marks a size that --only left out.
  int width = 0, height = 0;
  // Packed rows without padding: 1, 3 and 4 bytes per pixel.
  std::vector<std::uint8_t> gray, rgb, bgra;
};

Formats MakeFormats(const Rgb& picture) {
  Formats f{picture.width, picture.height, {}, picture.rgb, {}};
  const std::size_t pixels = static_cast<std::size_t>(f.width) * f.height;
  f.bgra.resize(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    // BGRA swaps red and blue: the RGB pixel 10, 20, 30 is stored as 30, 20, 10, 255.
    f.bgra[4 * i] = f.rgb[3 * i + 2], f.bgra[4 * i + 1] = f.rgb[3 * i + 1];
    f.bgra[4 * i + 2] = f.rgb[3 * i], f.bgra[4 * i + 3] = 255;
  }
  // The library's own reduction makes the grey picture. Another weighting would give the grey
  // search different pixels, and the formats would no longer be doing the same work.
  const imgseek::Image g = imgseek::ReduceToGray(f.rgb.data(), f.width, f.height, 3 * f.width,
                                                 imgseek::ColourLayout::Rgb, 1);
  f.gray.assign(g.data(), g.data() + pixels);
  return f;
}

Formats CropFormats(const Formats& p, int x, int y, int size) {
  Formats f{size, size, {}, {}, {}};
  for (int r = 0; r < size; ++r) {
    // An index in pixels, scaled by each format's bytes per pixel: in a 1920-wide picture (10, 2)
    // is pixel 3850, byte 11550 in RGB and 15400 in BGRA.
    const std::size_t at = static_cast<std::size_t>(y + r) * p.width + x;
    f.gray.insert(f.gray.end(), p.gray.begin() + at, p.gray.begin() + at + size);
    f.rgb.insert(f.rgb.end(), p.rgb.begin() + 3 * at, p.rgb.begin() + 3 * (at + size));
    f.bgra.insert(f.bgra.end(), p.bgra.begin() + 4 * at, p.bgra.begin() + 4 * (at + size));
  }
  return f;
}

// The result points into f and owns nothing, so f must outlive it. A format other than GRAY8 or
// RGB24 is given the BGRA bytes.
imgseek_image ImageOf(const Formats& f, std::int32_t format) {
  const std::uint8_t* data = format == IMGSEEK_GRAY8   ? f.gray.data()
                             : format == IMGSEEK_RGB24 ? f.rgb.data()
                                                       : f.bgra.data();
  return imgseek_image{data, 0, format, f.width, f.height, 0};
}

std::size_t Search(const Formats& source, const Formats& templ, std::int32_t format, int threads) {
  const imgseek_image s = ImageOf(source, format), t = ImageOf(templ, format);
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threads = threads;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  imgseek_search(&s, &t, &o, &matches, &count, nullptr);
  FreeMemory(matches);
  return static_cast<std::size_t>(count);
}

// imgseek_source_open alone, closed again: what preparing a source of the format costs.
std::size_t Open(const Formats& f, std::int32_t format, int threads) {
  const imgseek_image image = ImageOf(f, format);
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threads = threads;
  imgseek_source* source = nullptr;
  const std::int32_t status = imgseek_source_open(&image, &o, &source);
  imgseek_source_close(source);
  // The figure is just success or failure, since opening a source finds no matches to count.
  return status == IMGSEEK_OK ? 1 : 0;
}

std::size_t Reduce(const Formats& f, bool bgra, int threads) {
  const imgseek::Image g =
      bgra ? imgseek::ReduceToGray(f.bgra.data(), f.width, f.height, 4 * f.width,
                                   imgseek::ColourLayout::Bgra, threads)
           : imgseek::ReduceToGray(f.rgb.data(), f.width, f.height, 3 * f.width,
                                   imgseek::ColourLayout::Rgb, threads);
  // Returning a pixel gives TimeRounds a figure that depends on the reduction's result.
  return g.data()[0];
}

}  // namespace

void RunPixelRows(const Options& options, bool busy) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 5 : 11;
  std::printf(
      "pixel formats: imgseek_search 24x24, default options, medians of %d rounds, milliseconds;\n"
      "red.: ReduceToGray alone%s\n\n",
      rounds, busy ? "; beside a busy-looping process per processor" : "");
  std::printf("| %-9s | %-3s | %8s | %8s | %8s | %9s | %10s | %10s | %10s |\n", "size", "thr",
              "gray8", "rgb24", "bgra32", "rgb/gray", "bgra/gray", "red. rgb24", "red. bgra");
  std::printf(
      "|-----------|-----|----------|----------|----------|-----------|------------|------------|--"
      "----------|\n");
  struct Size {
    const char* name;
    int width, height;
  };
  const Size sizes[] = {{"1920x1080", 1920, 1080}, {"3840x2160", 3840, 2160}};
  std::vector<Formats> scenes;
  for (const Size& size : sizes) {
    const bool picked =
        options.only.empty() || std::string(size.name).find(options.only) != std::string::npos;
    // A size left out still gets an empty entry, which keeps scenes and sizes in step: the second
    // table takes its name from sizes[i].
    scenes.push_back(picked ? MakeFormats(MakeRgb(SceneKind::Photo, size.width, size.height))
                            : Formats{});
    if (!picked) continue;
    const Formats& scene = scenes.back();
    int x, y;
    TemplateSpot(SceneKind::Photo, size.width, size.height, 24, x, y);
    const Formats templ = CropFormats(scene, x, y, 24);
    // Lives until the end of this size's iteration, so the load covers the searches and reductions
    // but neither the building of the next scene nor the second table.
    const std::unique_ptr<BusyLoad> load =
        busy ? std::make_unique<BusyLoad>(omp_get_num_procs()) : nullptr;
    for (int threads : {1, 0}) {
      omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
      const Timed grayRgb = TimeRounds(
          rounds, [&] { return Search(scene, templ, IMGSEEK_GRAY8, threads); },
          [&] { return Search(scene, templ, IMGSEEK_RGB24, threads); });
      // BGRA takes the "ours" side and grey is measured a second time as its partner, so both
      // colour formats alternate with grey rounds.
      const Timed bgra = TimeRounds(
          rounds, [&] { return Search(scene, templ, IMGSEEK_BGRA32, threads); },
          [&] { return Search(scene, templ, IMGSEEK_GRAY8, threads); });
      const Timed reduce = TimeRounds(
          rounds, [&] { return Reduce(scene, false, threads); },
          [&] { return Reduce(scene, true, threads); });
      // Mean of the two grey medians, used as the base of both ratios: 4.0 and 4.2 ms give 4.1,
      // and an RGB time of 8.2 then prints as 2.00.
      const double gray = (grayRgb.oursMs + bgra.peerMs) / 2;
      std::printf("| %-9s | %-3s | %8.2f | %8.2f | %8.2f | %9.2f | %10.2f | %10.2f | %10.2f |\n",
                  size.name, threads == 1 ? "1" : "all", gray, grayRgb.peerMs, bgra.oursMs,
                  grayRgb.peerMs / gray, bgra.oursMs / gray, reduce.oursMs, reduce.peerMs);
      std::fflush(stdout);
    }
  }
  std::printf("\nimgseek_source_open alone (then closed), milliseconds\n\n");
  std::printf("| %-9s | %-3s | %10s | %11s | %10s |\n", "size", "thr", "open gray8", "open bgra32",
              "bgra/gray");
  std::printf("|-----------|-----|------------|-------------|------------|\n");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].width == 0) continue;
    for (int threads : {1, 0}) {
      omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
      // BGRA is again "ours" and grey "peer", but the row prints grey first. The ratio is BGRA
      // over grey: 3 ms against 1.5 ms gives 2.00.
      const Timed open = TimeRounds(
          rounds, [&] { return Open(scenes[i], IMGSEEK_BGRA32, threads); },
          [&] { return Open(scenes[i], IMGSEEK_GRAY8, threads); });
      std::printf("| %-9s | %-3s | %10.2f | %11.2f | %10.2f |\n", sizes[i].name,
                  threads == 1 ? "1" : "all", open.peerMs, open.oursMs, open.oursMs / open.peerMs);
      std::fflush(stdout);
    }
  }
  // Undoes the thread counts set in the loops, which would otherwise stay in force after the
  // return.
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace bench
