/*
 * Builds the list of search and edge cases for the Windows run and hands them to a FixtureWriter,
 * starting from one drawn picture and a crop of it. Pixel layouts come first, then the option
 * variants on grey buffers and PNG files, then the cases aimed at a status. Option structs are
 * filled by the library's init functions and then edited by small functions held in tables, while
 * a null edit sends null options. Input files are registered with the writer before a case
 * describes them by name, so the order of the steps in WriteInterfaceCases matters. The case name
 * is put together from a prefix, a layout or input, and the table entry's name.
 */
#include "interface_cases.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "option_description.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

using fixtures::ImageDescription;

// Small, so that the Windows run replays everything several times within seconds.
constexpr int kWidth = 72, kHeight = 56;
// The crop covers columns 23 to 34 and rows 17 to 26. That misses both shapes of ScenePicture, so
// the template is texture alone; moving it or the shapes can change this.
constexpr int kTemplX = 23, kTemplY = 17, kTemplW = 12, kTemplH = 10;

// WriteLayouts picks the template's format from this array by index, so both the order and the
// number of entries (the 5 in its modulo) matter there.
const std::int32_t kFormats[] = {IMGSEEK_GRAY8, IMGSEEK_RGB24, IMGSEEK_BGR24, IMGSEEK_RGBA32,
                                 IMGSEEK_BGRA32};
const RowOrder kOrders[] = {RowOrder::Packed, RowOrder::Padded, RowOrder::BottomUp};
// Indexed by the format value itself, hence the empty entry at 0. A new format needs its name at
// the position of its value.
const char* const kFormatNames[] = {"", "gray8", "rgb24", "bgr24", "rgba32", "bgra32"};
// Indexed by the RowOrder value cast to int, so the names must stay in the order of the
// enumerators.
const char* const kOrderNames[] = {"packed", "padded", "bottom-up"};

// Texture with a bright rectangle and a dark disc: edges that run straight and round, and one
// clear best placement for a crop.
RgbPicture ScenePicture() {
  RgbPicture p = TexturedRgb(kWidth, kHeight, 17);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The disc is centred at 50,36 and the strict test keeps offsets up to 9, so it spans
      // columns 41 to 59 and rows 27 to 45. The box ends at column 21, so the two never overlap.
      const int dx = x - 50, dy = y - 36;
      const bool box = x >= 6 && x < 22 && y >= 30 && y < 48, disc = dx * dx + dy * dy < 100;
      if (!box && !disc) continue;
      // Three bytes per pixel, rows from the top: the disc's centre at 50,36 starts at byte (36 *
      // 72 + 50) * 3 = 7926.
      std::uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      q[0] = static_cast<std::uint8_t>(box ? 230 : 20),
      q[1] = static_cast<std::uint8_t>(box ? 210 : 30),
      q[2] = static_cast<std::uint8_t>(box ? 190 : 40);
    }
  return p;
}

// Going through the init function first means that an edit changes just the fields it names, and
// that size is already set when the older-options entry lowers it.
imgseek_search_options SearchDefaults() {
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  return o;
}

imgseek_edge_options EdgeDefaults() {
  imgseek_edge_options o;
  imgseek_edge_options_init(&o);
  return o;
}

// Options of one search case: null for the defaults, else the defaults edited.
struct SearchVariant {
  // Becomes the end of the case name, so two entries of one table must not share a name.
  const char* name;
  void (*edit)(imgseek_search_options&);  // null: null options
  // The size given for the caller's info struct, or nullopt for a null info pointer. Entries that
  // leave it out get the full struct; older-info stops in front of best_x.
  std::optional<std::uint32_t> infoSize = sizeof(imgseek_search_info);
};

// WriteLayouts cycles through this table by position, and WriteSearchStatuses takes entry 0 as the
// defaults, so that entry must stay first.
const SearchVariant kSearchVariants[] = {
    {"defaults", nullptr},
    {"threshold-0.5", [](imgseek_search_options& o) { o.threshold = 0.5; }},
    {"all-limit-5", [](imgseek_search_options& o) { o.threshold = -1, o.max_results = 5; }},
    {"overlap-0", [](imgseek_search_options& o) { o.threshold = 0.2, o.max_overlap = 0; }},
    {"overlap-1-limit-40",
     [](imgseek_search_options& o) { o.threshold = 0.2, o.max_overlap = 1, o.max_results = 40; }},
    {"region-inside",
     [](imgseek_search_options& o) {
       // Columns 10 to 49 and rows 8 to 37, which hold the crop's own place at 23,17 completely.
       o.threshold = 0.3, o.region_x = 10, o.region_y = 8, o.region_width = 40,
       o.region_height = 30;
     }},
    {"region-clipped",
     [](imgseek_search_options& o) {
       // Reaches past the left and bottom edges: inside the picture it leaves columns 0 to 44 and
       // rows 20 to 55. The crop's own place starts at row 17, above the region, so the exact copy
       // is not wholly inside it.
       o.threshold = 0.3, o.region_x = -5, o.region_y = 20, o.region_width = 50,
       o.region_height = 100;
     }},
    {"threads-1", [](imgseek_search_options& o) { o.threshold = 0.4, o.threads = 1; }},
    {"threads-3-all",
     [](imgseek_search_options& o) { o.threshold = -1, o.threads = 3, o.max_results = 12; }},
    {"budget-exact", [](imgseek_search_options& o) { o.max_pixels = kWidth * kHeight; }},
    // An older caller's struct holds the threshold alone: what follows is not read.
    {"older-options",
     [](imgseek_search_options& o) {
       // The size ends right before max_results. The -5 and -1 set behind it are values of the
       // kind that negative-limit and region-negative-width hand over as readable fields, so
       // reading them here would show in the answer.
       o.size = offsetof(imgseek_search_options, max_results);
       o.threshold = 0.5, o.max_results = -5, o.region_width = -1;
     }},
    {"older-info", [](imgseek_search_options& o) { o.threshold = 0.5; },
     static_cast<std::uint32_t>(offsetof(imgseek_search_info, best_x))},
    {"no-info", [](imgseek_search_options& o) { o.threshold = 0.5; }, std::nullopt},
};

struct EdgeVariant {
  const char* name;
  void (*edit)(imgseek_edge_options&);  // null: null options
};

const EdgeVariant kEdgeVariants[] = {
    {"defaults", nullptr},
    {"20-60", [](imgseek_edge_options& o) { o.low = 20, o.high = 60; }},
    {"swapped", [](imgseek_edge_options& o) { o.low = 150, o.high = 50; }},
    {"equal", [](imgseek_edge_options& o) { o.low = o.high = 80; }},
    {"zero", [](imgseek_edge_options& o) { o.low = o.high = 0; }},
    {"replicate", [](imgseek_edge_options& o) { o.border = IMGSEEK_BORDER_REPLICATE; }},
    {"replicate-10-30",
     [](imgseek_edge_options& o) { o.border = IMGSEEK_BORDER_REPLICATE, o.low = 10, o.high = 30; }},
    {"threads-1", [](imgseek_edge_options& o) { o.threads = 1; }},
    {"threads-3",
     [](imgseek_edge_options& o) { o.threads = 3, o.border = IMGSEEK_BORDER_REPLICATE; }},
    {"budget-exact", [](imgseek_edge_options& o) { o.max_pixels = kWidth * kHeight; }},
    // An older caller's struct holds the thresholds alone: the border is not read.
    {"older-options",
     [](imgseek_edge_options& o) {
       // Size stops in front of border, so the 7 lies outside what the struct claims to hold. The
       // high threshold keeps the value from the init function.
       o.size = offsetof(imgseek_edge_options, border), o.low = 30, o.border = 7;
     }},
};

void Search(FixtureWriter& f, const std::string& name, const ImageDescription& s,
            const ImageDescription& t, const SearchVariant& v) {
  // Null options are passed on as a null pointer and not replaced by an initialised struct, so the
  // library's own handling of null is what gets recorded.
  if (v.edit == nullptr) return f.Search(name, s, t, nullptr, v.infoSize);
  // The struct is local, so the pointer handed to the writer is good only during that call.
  imgseek_search_options o = SearchDefaults();
  v.edit(o);
  f.Search(name, s, t, &o, v.infoSize);
}

void Edges(FixtureWriter& f, const std::string& name, const ImageDescription& image,
           const EdgeVariant& v) {
  if (v.edit == nullptr) return f.Edges(name, image, nullptr);
  imgseek_edge_options o = EdgeDefaults();
  v.edit(o);
  f.Edges(name, image, &o);
}

// Takes the description by value, so the s and t shared by the many cases stay as they were. The
// edits capture nothing, which lets the lambdas convert to plain function pointers.
ImageDescription With(ImageDescription d, void (*edit)(ImageDescription&)) {
  edit(d);
  return d;
}

// Every format and row order, the template in another format than the source: the options
// cycle through the variants, so each layout meets several.
void WriteLayouts(FixtureWriter& f, const RgbPicture& picture, const RgbPicture& templ) {
  // Runs from 0 to 14 over the 15 layouts. With 13 search and 11 edge variants, every variant gets
  // at least one layout; layout 13 starts again at the search defaults, layout 11 at the edge
  // defaults. A table of more than 15 entries would not be used up here.
  int i = 0;
  for (std::int32_t format : kFormats)
    for (RowOrder order : kOrders) {
      // Format values start at 1 and array indexes at 0, so this lands three formats further on,
      // wrapping round: GRAY8 (1) gives index 3, RGBA32, and BGR24 (3) gives index 0, GRAY8.
      // Source and template formats therefore always differ.
      const std::int32_t templFormat = kFormats[(format + 2) % 5];
      const std::string layout =
          std::string(kFormatNames[format]) + "-" + kOrderNames[static_cast<int>(order)];
      // The writer stores the buffer under this file name and returns its description, so the
      // layout in the name keeps the files apart.
      const ImageDescription s = f.Pixels("px-" + layout + ".raw", Lay(picture, format, order));
      const ImageDescription t =
          f.Pixels("px-" + layout + "-t.raw", Lay(templ, templFormat, order));
      const SearchVariant& sv = kSearchVariants[i % std::size(kSearchVariants)];
      const EdgeVariant& ev = kEdgeVariants[i % std::size(kEdgeVariants)];
      Search(f, "search-" + layout + "-" + sv.name, s, t, sv);
      Edges(f, "edges-" + layout + "-" + ev.name, s, ev);
      ++i;
    }
}

// Expects s and t as packed grey buffers of the scene and the crop, since the stride edits count
// one byte per pixel. The files named here must already be inputs of the writer.
void WriteSearchStatuses(FixtureWriter& f, const ImageDescription& s, const ImageDescription& t) {
  const SearchVariant& defaults = kSearchVariants[0];
  using D = ImageDescription;
  struct Case {
    const char* name;
    ImageDescription source, templ;
    void (*edit)(imgseek_search_options&);
  };
  // Many entries sit just beside a limit. A stride of 71 is one byte short of the 72-byte row, and
  // a budget of 4031 is one pixel below 72 * 56 = 4032, while bigger.png has 8000 pixels against a
  // budget of 4032. larger-than-source swaps the two images. every-placement lets all 61 * 47 =
  // 2867 positions of the 12 x 10 crop compete, with the result limit left at its default.
  const Case cases[] = {
      {"null-source", With(s, [](D& d) { d.null = true; }), t, nullptr},
      {"null-template", s, With(t, [](D& d) { d.null = true; }), nullptr},
      {"null-source-data", With(s, [](D& d) { d.file = "-", d.offset = 0; }), t, nullptr},
      {"unknown-format", With(s, [](D& d) { d.format = 6; }), t, nullptr},
      {"negative-format", s, With(t, [](D& d) { d.format = -1; }), nullptr},
      {"width-0", With(s, [](D& d) { d.width = 0; }), t, nullptr},
      {"negative-height", s, With(t, [](D& d) { d.height = -3; }), nullptr},
      {"stride-below-row", With(s, [](D& d) { d.stride = d.width - 1; }), t, nullptr},
      {"negative-stride-below-row", With(s, [](D& d) { d.stride = 1 - d.width; }), t, nullptr},
      {"size-overflows", With(s, [](D& d) { d.width = 1 << 30, d.height = 1 << 30, d.stride = 0; }),
       t, nullptr},
      {"encoded-length-0", With(f.Encoded("scene.png"), [](D& d) { d.length = 0; }), t, nullptr},
      {"encoded-length-negative", s, With(f.Encoded("scene-t.png"), [](D& d) { d.length = -1; }),
       nullptr},
      {"threshold-nan", s, t, [](imgseek_search_options& o) { o.threshold = std::nan(""); }},
      {"negative-limit", s, t, [](imgseek_search_options& o) { o.max_results = -1; }},
      {"overlap-above-1", s, t, [](imgseek_search_options& o) { o.max_overlap = 1.5; }},
      {"negative-overlap", s, t, [](imgseek_search_options& o) { o.max_overlap = -0.1; }},
      {"negative-threads", s, t, [](imgseek_search_options& o) { o.threads = -2; }},
      {"negative-budget", s, t, [](imgseek_search_options& o) { o.max_pixels = -1; }},
      {"options-size-0", s, t, [](imgseek_search_options& o) { o.size = 0; }},
      {"region-negative-width", s, t, [](imgseek_search_options& o) { o.region_width = -4; }},
      {"region-without-height", s, t, [](imgseek_search_options& o) { o.region_width = 10; }},
      {"region-outside", s, t,
       [](imgseek_search_options& o) {
         // Starts at column 500 of a picture 72 wide, so region and picture share no pixel.
         o.region_x = 500, o.region_y = 0, o.region_width = 10, o.region_height = 10;
       }},
      {"larger-than-region", s, t,
       [](imgseek_search_options& o) {
         // One column narrower than the 12-wide template, though high enough for its 10 rows.
         o.region_x = 0, o.region_y = 0, o.region_width = 11, o.region_height = 50;
       }},
      {"larger-than-source", t, s, nullptr},
      {"source-above-budget", s, t,
       [](imgseek_search_options& o) { o.max_pixels = kWidth * kHeight - 1; }},
      {"encoded-source-above-budget", f.Encoded("scene.png"), t,
       [](imgseek_search_options& o) { o.max_pixels = 100; }},
      {"template-above-budget", f.Encoded("scene.png"), f.Encoded("bigger.png"),
       [](imgseek_search_options& o) { o.max_pixels = kWidth * kHeight; }},
      {"words-source", f.Encoded("words.txt"), t, nullptr},
      {"corrupt-source", f.Encoded("corrupt.png"), t, nullptr},
      {"corrupt-template", s, f.Encoded("corrupt.png"), nullptr},
      {"rle-bmp-template", s, f.Encoded("rle.bmp"), nullptr},
      // A template from another picture: no copy, but the best placement is reported.
      {"not-found", s, f.Encoded("elsewhere.png"),
       [](imgseek_search_options& o) { o.threshold = 0.999; }},
      {"not-found-flat-source", f.Encoded("flat.png"), t, nullptr},
      // Exact copies tie at the top: row, then column.
      {"tied-copies", f.Encoded("tiles.png"), f.Encoded("tile.png"),
       [](imgseek_search_options& o) { o.threshold = 0.99; }},
      {"every-placement", s, t,
       [](imgseek_search_options& o) { o.threshold = -1, o.max_overlap = 1; }},
  };
  for (const Case& c : cases) {
    if (c.edit == nullptr) {
      f.Search(std::string("search-") + c.name, c.source, c.templ, nullptr, defaults.infoSize);
      continue;
    }
    imgseek_search_options o = SearchDefaults();
    c.edit(o);
    f.Search(std::string("search-") + c.name, c.source, c.templ, &o);
  }
  // Zero is a real size for an info struct that is there, unlike nullopt, which passes no struct.
  // It has its own call because the table has no field for the info size.
  f.Search("search-info-size-0", s, t, nullptr, 0u);
}

void WriteEdgeStatuses(FixtureWriter& f, const ImageDescription& s) {
  using D = ImageDescription;
  struct Case {
    const char* name;
    ImageDescription image;
    void (*edit)(imgseek_edge_options&);
  };
  // The budget of 4031 is one pixel short of the grey buffer's 4032, and 599 is well below the
  // same count in scene.png. Both flat entries use the one-colour picture, once with the replicate
  // border and once with null options.
  const Case cases[] = {
      {"null-image", With(s, [](D& d) { d.null = true; }), nullptr},
      {"null-data", With(s, [](D& d) { d.file = "-", d.offset = 0; }), nullptr},
      {"unknown-format", With(s, [](D& d) { d.format = 9; }), nullptr},
      {"stride-below-row", With(s, [](D& d) { d.stride = d.width - 1; }), nullptr},
      {"size-overflows", With(s, [](D& d) { d.width = 1 << 30, d.height = 1 << 30, d.stride = 0; }),
       nullptr},
      {"encoded-length-0", With(f.Encoded("scene.png"), [](D& d) { d.length = 0; }), nullptr},
      {"low-nan", s, [](imgseek_edge_options& o) { o.low = std::nan(""); }},
      {"high-nan", s, [](imgseek_edge_options& o) { o.high = std::nan(""); }},
      {"unknown-border", s, [](imgseek_edge_options& o) { o.border = 2; }},
      {"negative-threads", s, [](imgseek_edge_options& o) { o.threads = -1; }},
      {"negative-budget", s, [](imgseek_edge_options& o) { o.max_pixels = -1; }},
      {"options-size-0", s, [](imgseek_edge_options& o) { o.size = 0; }},
      {"above-budget", s, [](imgseek_edge_options& o) { o.max_pixels = kWidth * kHeight - 1; }},
      {"file-above-budget", f.Encoded("scene.png"),
       [](imgseek_edge_options& o) { o.max_pixels = 599; }},
      {"words", f.Encoded("words.txt"), nullptr},
      {"corrupt-file", f.Encoded("corrupt.png"), nullptr},
      {"flat-replicate", f.Encoded("flat.png"),
       [](imgseek_edge_options& o) { o.border = IMGSEEK_BORDER_REPLICATE; }},
      {"flat-zero", f.Encoded("flat.png"), nullptr},
  };
  for (const Case& c : cases) {
    if (c.edit == nullptr) {
      f.Edges(std::string("edges-") + c.name, c.image, nullptr);
      continue;
    }
    imgseek_edge_options o = EdgeDefaults();
    c.edit(o);
    f.Edges(std::string("edges-") + c.name, c.image, &o);
  }
}

}  // namespace

void WriteInterfaceCases(FixtureWriter& f) {
  const RgbPicture picture = ScenePicture();
  // Cut from the very pixels of the scene, so an exact copy exists at 23,17 before any format
  // conversion.
  const RgbPicture templ = picture.Crop(kTemplX, kTemplY, kTemplW, kTemplH);
  WriteLayouts(f, picture, templ);

  // The options one by one on grey packed buffers (and on the encoded files, which then must
  // answer as MatchTemplateBytes and GetCannyBmp where the options are the defaults).
  const ImageDescription s =
      f.Pixels("scene-gray.raw", Lay(picture, IMGSEEK_GRAY8, RowOrder::Packed));
  const ImageDescription t =
      f.Pixels("scene-gray-t.raw", Lay(templ, IMGSEEK_GRAY8, RowOrder::Packed));
  // Both PNG files must be registered before the loops below, which describe them by name alone.
  f.Input("scene.png", EncodePng(picture.rgb, kWidth, kHeight, 3));
  f.Input("scene-t.png", EncodePng(templ.rgb, kTemplW, kTemplH, 3));
  for (const SearchVariant& v : kSearchVariants) {
    Search(f, std::string("search-gray-") + v.name, s, t, v);
    Search(f, std::string("search-png-") + v.name, f.Encoded("scene.png"), f.Encoded("scene-t.png"),
           v);
  }
  for (const EdgeVariant& v : kEdgeVariants) {
    Edges(f, std::string("edges-gray-") + v.name, s, v);
    Edges(f, std::string("edges-png-") + v.name, f.Encoded("scene.png"), v);
  }

  // The inputs of the statuses.
  const Bytes png = EncodePng(picture.rgb, kWidth, kHeight, 3);
  // A PNG's signature and header chunk take 33 bytes, so the first 60 keep the picture's size
  // readable and break off in the data after it.
  f.Input("corrupt.png", Bytes(png.begin(), png.begin() + 60));
  const RgbPicture large = TexturedRgb(100, 80, 2);
  f.Input("bigger.png", EncodePng(large.rgb, large.width, large.height, 3));
  const std::string words = "not an image at all";
  f.Input("words.txt", Bytes(words.begin(), words.end()));
  f.Input("rle.bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,
                      0,   4,   0, 0, 0, 4, 0, 0, 0, 1, 0,  8, 0, 1, 0,  0, 0});
  // At 8 x 8 it fits easily inside the scene, so not-found is decided by the score and not by the
  // size.
  const RgbPicture elsewhere = TexturedRgb(40, 30, 9).Crop(5, 5, 8, 8);
  f.Input("elsewhere.png", EncodePng(elsewhere.rgb, 8, 8, 3));
  // A single grey of 90 over 40 x 30 pixels, large enough for the 12 x 10 template, so the flat
  // source is not turned down for its size.
  f.Input("flat.png", EncodePng(std::vector<std::uint8_t>(40 * 30, 90), 40, 30, 1));
  const std::vector<std::uint8_t> tile = TexturedGray(8, 8, 23);
  std::vector<std::uint8_t> tiles(48 * 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 48; ++x)
      tiles[static_cast<std::size_t>(y) * 48 + x] = tile[(y % 8) * 8 + x % 8];
  f.Input("tiles.png", EncodePng(tiles, 48, 40, 1));
  f.Input("tile.png", EncodePng(tile, 8, 8, 1));
  // The status cases come last because they describe files registered throughout this function.
  WriteSearchStatuses(f, s, t);
  WriteEdgeStatuses(f, s);
}

}  // namespace imgseek::test
