/*
 * Times searches through a prepared source against the same searches done another way, and prints
 * each pairing as a table row. RunSourceRows builds one Set, wraps each way of searching in a
 * lambda that returns its hit count, and gives pairs of them to TimeRounds; Print then shows the
 * medians, their ratio and both counts. The Set must outlive the rows, because the image
 * descriptors hold bare pointers into its buffers. Where a row is about searching alone, the
 * source is opened before the timing and closed after it.
 */
#include "source_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decode/decode_gray.h"
#include "imgseek.h"
#include "mode_rows.h"
#include "scenes.h"
#include "timing.h"

namespace bench {
namespace {

constexpr int kWidth = 1920, kHeight = 1080, kTemplates = 20, kSize = 24;

struct Set {
  Bytes sourcePng;                  // the screenshot as an RGBA PNG file
  std::vector<std::uint8_t> bgra;   // a colour screenshot as BGRA pixels
  std::vector<Bytes> templatePngs;  // 20 different 24 x 24 grey crops
  // Descriptors pointing into templatePngs and colourCrops. Moving a Set keeps them valid, as the
  // vectors hand over their buffers; a copy would still point into the original.
  std::vector<imgseek_image> templates, colourTemplates;
  std::vector<std::vector<std::uint8_t>> colourCrops;  // RGB24
};

Set MakeSet() {
  Set s;
  const Gray screen = MakeScene(SceneKind::Screenshot, kWidth, kHeight, 1);
  s.sourcePng = EncodeRgbaPng(screen);
  const Rgb colour = MakeRgb(SceneKind::Screenshot, kWidth, kHeight);
  s.bgra.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(kWidth) * kHeight; ++i)
    s.bgra[4 * i] = colour.rgb[3 * i + 2], s.bgra[4 * i + 1] = colour.rgb[3 * i + 1],
               s.bgra[4 * i + 2] = colour.rgb[3 * i], s.bgra[4 * i + 3] = 255;
  for (int i = 0; i < kTemplates; ++i) {
    // Spots spread over the screen, each its own crop.
    const int x = 37 + (i % 5) * 371, y = 23 + (i / 5) * 253;
    s.templatePngs.push_back(Encode(Crop(screen, x, y, kSize), FileFormat::Png));
    s.colourCrops.push_back(CropRgb(colour, x, y, kSize).rgb);
  }
  // An encoded image is described by its length with zero sizes, raw pixels the other way round:
  // sizes and a zero length.
  for (const Bytes& t : s.templatePngs)
    s.templates.push_back(
        {t.data(), static_cast<std::int64_t>(t.size()), IMGSEEK_ENCODED, 0, 0, 0});
  for (const auto& c : s.colourCrops)
    s.colourTemplates.push_back({c.data(), 0, IMGSEEK_RGB24, kSize, kSize, 0});
  return s;
}

imgseek_search_options SearchOptions(std::int32_t mode) {
  imgseek_search_options o;
  // Fills the struct with defaults, so the mode has to be set afterwards.
  imgseek_search_options_init(&o);
  o.mode = mode;
  return o;
}

// Frees the matches whatever the status, so callers must not touch them afterwards; the count is
// used only on success.
std::size_t Count(std::int32_t status, imgseek_match* matches, std::int32_t count) {
  FreeMemory(matches);
  return status == IMGSEEK_OK ? static_cast<std::size_t>(count) : 0;
}

// 20 searches of an opened source, one call each.
std::size_t SingleSearches(imgseek_source* source, const std::vector<imgseek_image>& templates,
                           const imgseek_search_options& o) {
  std::size_t hits = 0;
  for (const imgseek_image& t : templates) {
    imgseek_match* m = nullptr;
    std::int32_t n = 0;
    const std::int32_t status = imgseek_source_search(source, &t, &o, &m, &n, nullptr);
    hits += Count(status, m, n);
  }
  return hits;
}

std::size_t ManySearch(imgseek_source* source, const std::vector<imgseek_image>& templates,
                       const imgseek_search_options& o) {
  // One slot per template, sized before the call that fills it; the matches of all templates come
  // back in one block, freed once.
  std::vector<std::int32_t> counts(templates.size());
  imgseek_match* m = nullptr;
  const std::int32_t status = imgseek_source_search_many(
      source, templates.data(), static_cast<std::int32_t>(templates.size()), &o, &m, counts.data());
  std::size_t hits = 0;
  for (std::int32_t c : counts) hits += static_cast<std::size_t>(c);
  FreeMemory(m);
  return status == IMGSEEK_OK ? hits : 0;
}

// Opens, searches and closes in one go, so that a timed call includes the cost of opening. A
// source that fails to open counts as 0 hits.
std::size_t Opened(const imgseek_image& image, const std::vector<imgseek_image>& templates,
                   std::int32_t mode, bool many) {
  imgseek_source* source = nullptr;
  if (imgseek_source_open(&image, nullptr, &source) != IMGSEEK_OK) return 0;
  const imgseek_search_options o = SearchOptions(mode);
  const std::size_t hits =
      many ? ManySearch(source, templates, o) : SingleSearches(source, templates, o);
  imgseek_source_close(source);
  return hits;
}

void Print(const std::string& ours, const std::string& peer, const Timed& t, const char* goal) {
  // A peer time of 0 prints ratio 0 rather than dividing by it; 6 ms against 12 ms prints 0.500.
  std::printf("| %-44s | %9.2f | %-40s | %9.2f | %6.3f | %-6zu / %-6zu | %-8s |\n", ours.c_str(),
              t.oursMs, peer.c_str(), t.peerMs, t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0,
              t.oursFigure, t.peerFigure, goal);
  std::fflush(stdout);
}

}  // namespace

void RunSourceRows(const Options& options) {
  // Any part of the word "source" selects these rows, and an empty filter runs them too.
  if (!options.only.empty() && std::string("source").find(options.only) == std::string::npos)
    return;
  // A positive round count wins over quick. Both defaults are odd, so their median is a measured
  // round, not an average.
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 3 : 7;
  const Set s = MakeSet();
  const imgseek_image png{
      s.sourcePng.data(), static_cast<std::int64_t>(s.sourcePng.size()), IMGSEEK_ENCODED, 0, 0, 0};
  const imgseek_image bgra{s.bgra.data(), 0, IMGSEEK_BGRA32, kWidth, kHeight, 0};
  std::printf(
      "\nprepared source: %d different %d x %d templates, one %d x %d screenshot (PNG %zu bytes); "
      "all threads;\n"
      "medians of %d alternating rounds, milliseconds; ratio = left / right; figures: hits\n\n",
      kTemplates, kSize, kSize, kWidth, kHeight, s.sourcePng.size(), rounds);
  std::printf("| %-44s | %9s | %-40s | %9s | %6s | %-15s | %-8s |\n", "left", "ms", "right", "ms",
              "ratio", "hits", "goal");
  // Each dash run is the column width plus its two spaces, such as 44 + 2 = 46.
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(),
              std::string(11, '-').c_str(), std::string(42, '-').c_str(),
              std::string(11, '-').c_str(), std::string(8, '-').c_str(),
              std::string(17, '-').c_str(), std::string(10, '-').c_str());

  const imgseek_search_options gray = SearchOptions(IMGSEEK_GRAY),
                               colour = SearchOptions(IMGSEEK_COLOR);
  auto decodeAndSearch = [&] {
    // Decoded within the timed call, once for all templates; pixels must stay alive as long as g
    // points at it.
    const imgseek::Image pixels =
        imgseek::DecodeGray(s.sourcePng.data(), static_cast<std::int32_t>(s.sourcePng.size()));
    const imgseek_image g{pixels.data(), 0, IMGSEEK_GRAY8, pixels.width(), pixels.height(), 0};
    std::size_t hits = 0;
    for (const imgseek_image& t : s.templates) {
      imgseek_match* m = nullptr;
      std::int32_t n = 0;
      const std::int32_t status = imgseek_search(&g, &t, &gray, &m, &n, nullptr);
      hits += Count(status, m, n);
    }
    return hits;
  };
  auto openAndSearch = [&] { return Opened(png, s.templates, IMGSEEK_GRAY, false); };
  auto openAndMany = [&] { return Opened(png, s.templates, IMGSEEK_GRAY, true); };
  // Passes the whole PNG file with each template. A reply with two bars means three hits, and an
  // empty one means none.
  auto matchTemplateBytes = [&] {
    std::size_t hits = 0;
    for (const Bytes& t : s.templatePngs) {
      char* text =
          MatchTemplateBytes(s.sourcePng.data(), static_cast<std::int32_t>(s.sourcePng.size()),
                             t.data(), static_cast<std::int32_t>(t.size()), 0.9);
      // The match list: hits joined by '|'.
      if (text != nullptr && text[0] != '\0')
        hits += 1 + static_cast<std::size_t>(std::count(text, text + std::strlen(text), '|'));
      FreeMemory(text);
    }
    return hits;
  };
  Print("open PNG + 20 source_search", "1 decode + 20 imgseek_search on pixels",
        TimeRounds(rounds, openAndSearch, decodeAndSearch), "<= 1.2");
  Print("open PNG + search_many(20)", "1 decode + 20 imgseek_search on pixels",
        TimeRounds(rounds, openAndMany, decodeAndSearch), "<= 1.2");
  const Timed vsOriginal = TimeRounds(rounds, openAndMany, matchTemplateBytes);
  Print("open PNG + search_many(20)", "20 MatchTemplateBytes (PNG each)", vsOriginal, "<= 0.125");

  imgseek_source* opened = nullptr;
  // Opened outside the timed calls, so this row compares only the searches.
  imgseek_source_open(&png, nullptr, &opened);
  Print("search_many(20), opened", "20 source_search, opened",
        TimeRounds(
            rounds, [&] { return ManySearch(opened, s.templates, gray); },
            [&] { return SingleSearches(opened, s.templates, gray); }),
        "<= 0.7");
  // Closed before the same pointer is reused for the colour source.
  imgseek_source_close(opened);

  // Colour: the BGRA source is split into planes once, at the first colour search.
  auto colourDirect = [&] {
    std::size_t hits = 0;
    for (const imgseek_image& t : s.colourTemplates) {
      imgseek_match* m = nullptr;
      std::int32_t n = 0;
      const std::int32_t status = imgseek_search(&bgra, &t, &colour, &m, &n, nullptr);
      hits += Count(status, m, n);
    }
    return hits;
  };
  Print("colour: open BGRA + search_many(20)", "colour: 20 imgseek_search of BGRA",
        TimeRounds(
            rounds, [&] { return Opened(bgra, s.colourTemplates, IMGSEEK_COLOR, true); },
            colourDirect),
        "");
  imgseek_source_open(&bgra, nullptr, &opened);
  // The first, untimed call that TimeRounds makes takes the one-off split into planes, which keeps
  // it out of the medians.
  Print("colour: search_many(20), opened", "colour: 20 source_search, opened",
        TimeRounds(
            rounds, [&] { return ManySearch(opened, s.colourTemplates, colour); },
            [&] { return SingleSearches(opened, s.colourTemplates, colour); }),
        "<= 0.7");
  imgseek_source_close(opened);
}

}  // namespace bench
