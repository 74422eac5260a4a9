// Linux side of the Windows DLL test: writes the fixture images of every accepted format and the
// pixel buffers of every layout into a directory, asks this build's exports for each case's
// answer, and writes those answers and the case list (fixture_manifest.h) beside them. The 32-bit
// client must reproduce every answer byte for byte.
//   imgseek_write_windows_fixtures <directory> [directory of further input files...]
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fixture_writer.h"
#include "interface_cases.h"
#include "support/image_files.h"
#include "support/other_formats.h"

namespace imgseek::test {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Gradient background, a few flat shapes with soft noise: long straight and curved edges for
// the edge maps, and enough texture that templates have one clear best placement.
Pixels ShapesGray(int width, int height, std::uint32_t seed) {
  Pixels noise = TexturedGray(width, height, seed);
  Pixels out(noise.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int v = 40 + (x * 120) / width + (y * 40) / height;
      if (x > width / 8 && x < width / 3 && y > height / 6 && y < height / 2) v = 220;
      const int dx = x - 2 * width / 3, dy = y - height / 2, r = height / 4;
      if (dx * dx + dy * dy < r * r) v = 15;
      if (y > 3 * height / 4 && ((x / 6) % 2) == 0) v = 180;
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      out[i] = static_cast<std::uint8_t>(std::min(255, v + noise[i] / 8));
    }
  }
  return out;
}

// The grey itself, the grey with extra noise and its inverse: a colour image whose channels
// disagree, so that the decoder's luminance weights matter.
Pixels ToRgb(const Pixels& gray, int width, int height) {
  const Pixels g = TexturedGray(width, height, 99);
  Pixels rgb(gray.size() * 3);
  for (std::size_t i = 0; i < gray.size(); ++i) {
    rgb[3 * i] = gray[i];
    rgb[3 * i + 1] = static_cast<std::uint8_t>((gray[i] + g[i] / 4) & 0xFF);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(255 - gray[i]);
  }
  return rgb;
}

Pixels ToRgba(const Pixels& rgb) {
  Pixels rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), rgb.begin() + static_cast<std::ptrdiff_t>(i),
                rgb.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    rgba.push_back(static_cast<std::uint8_t>(i % 251));
  }
  return rgba;
}

Pixels Crop(const Pixels& pixels, int width, int channels, int x, int y, int w, int h) {
  Pixels out;
  for (int r = 0; r < h; ++r) {
    const auto row = pixels.begin() + (static_cast<std::ptrdiff_t>(y + r) * width + x) * channels;
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(w) * channels);
  }
  return out;
}

// Copies a w x h block into the image at (x, y).
void Paste(Pixels& gray, int width, const Pixels& block, int x, int y, int w, int h) {
  for (int r = 0; r < h; ++r)
    for (int k = 0; k < w; ++k)
      gray[static_cast<std::size_t>(y + r) * width + x + k] =
          block[static_cast<std::size_t>(r) * w + k];
}

void WriteCases(FixtureWriter& f) {
  const double nan = std::numeric_limits<double>::quiet_NaN();

  // One picture in every format; each template is a crop stored in the same format.
  const int W = 160, H = 120, tx = 37, ty = 51, tw = 24, th = 20;
  const Pixels gray = ShapesGray(W, H, 7);
  const Pixels rgb = ToRgb(gray, W, H);
  const Pixels rgba = ToRgba(rgb);
  const Pixels grayT = Crop(gray, W, 1, tx, ty, tw, th);
  const Pixels rgbT = Crop(rgb, W, 3, tx, ty, tw, th);
  // 16-bit samples whose low bytes vary, so that only the upper 8 bits agree with `gray`.
  auto widen = [](const Pixels& p) {
    std::vector<std::uint16_t> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
      out[i] = static_cast<std::uint16_t>(p[i] * 257 ^ (i % 97));
    return out;
  };
  // RGBE with exponent 128: each channel decodes to m / 256, below 1, which the decoder's
  // gamma curve (pow, 1 / 2.2) maps back to 8 bits.
  auto rgbe = [](const Pixels& rgbPixels) {
    Pixels out;
    for (std::size_t i = 0; i < rgbPixels.size(); i += 3)
      out.insert(out.end(), {rgbPixels[i], rgbPixels[i + 1], rgbPixels[i + 2], 128});
    return out;
  };
  // RGBE over nine exponents, 124 to 132 (decoded values from m / 4096 to 16 m / 256, the
  // brightest clipped), chosen by the red byte so that a crop keeps them: the fast decoder's
  // values, learnt from each build's own stb_image, against those of the other builds.
  auto rgbeSpread = [](const Pixels& rgbPixels) {
    Pixels out;
    for (std::size_t i = 0; i < rgbPixels.size(); i += 3)
      out.insert(out.end(), {rgbPixels[i], rgbPixels[i + 1], rgbPixels[i + 2],
                             static_cast<std::uint8_t>(124 + rgbPixels[i] % 9)});
    return out;
  };
  const Pixels rgbaT = Crop(rgba, W, 4, tx, ty, tw, th);
  const Pixels secondFrame(gray.rbegin(), gray.rend());

  struct Format {
    const char* name;
    Bytes source, templ;
  };
  const std::vector<Format> formats = {
      {"png-gray", EncodePng(gray, W, H, 1), EncodePng(grayT, tw, th, 1)},
      {"png-rgb", EncodePng(rgb, W, H, 3), EncodePng(rgbT, tw, th, 3)},
      {"png-rgba", EncodePng(rgba, W, H, 4), EncodePng(rgbaT, tw, th, 4)},
      {"png-16bit", EncodePng16Gray(widen(gray), W, H), EncodePng16Gray(widen(grayT), tw, th)},
      {"png-16bit-rgb", EncodePng16Rgb(widen(rgb), W, H), EncodePng16Rgb(widen(rgbT), tw, th)},
      {"jpeg", EncodeJpeg(rgb, W, H, 3, 90), EncodeJpeg(rgbT, tw, th, 3, 90)},
      {"jpeg-gray", EncodeJpeg(gray, W, H, 1, 75), EncodeJpeg(grayT, tw, th, 1, 75)},
      {"bmp-bottom-up", EncodeBmp24(rgb, W, H, false), EncodeBmp24(rgbT, tw, th, false)},
      {"bmp-top-down", EncodeBmp24(rgb, W, H, true), EncodeBmp24(rgbT, tw, th, true)},
      {"bmp-8bit", EncodeBmp8Gray(gray, W, H), EncodeBmp8Gray(grayT, tw, th)},
      {"bmp-rgba", EncodeBmp(rgba, W, H, 4), EncodeBmp(rgbaT, tw, th, 4)},
      {"tga-rle", EncodeTga(rgb, W, H, 3), EncodeTga(rgbT, tw, th, 3)},
      {"tga-raw-gray", EncodeTgaRaw(gray, W, H, 1), EncodeTgaRaw(grayT, tw, th, 1)},
      {"pgm", EncodePgm(gray, W, H), EncodePgm(grayT, tw, th)},
      {"ppm", EncodePpm(rgb, W, H), EncodePpm(rgbT, tw, th)},
      {"ppm-16bit", EncodePnm16(widen(rgb), W, H, 3), EncodePnm16(widen(rgbT), tw, th, 3)},
      {"gif", EncodeGifGray({gray, secondFrame}, W, H), EncodeGifGray({grayT}, tw, th)},
      {"psd", EncodePsd(rgb, W, H, 3, false), EncodePsd(rgbT, tw, th, 3, false)},
      {"psd-rle-rgba", EncodePsd(rgba, W, H, 4, true), EncodePsd(rgbaT, tw, th, 4, true)},
      {"pic", EncodePic(rgb, W, H, 3, false), EncodePic(rgbT, tw, th, 3, false)},
      {"pic-rle-rgba", EncodePic(rgba, W, H, 4, true), EncodePic(rgbaT, tw, th, 4, true)},
      {"hdr", EncodeHdr(rgbe(rgb), W, H), EncodeHdr(rgbe(rgbT), tw, th)},
      {"hdr-exponents", EncodeHdr(rgbeSpread(rgb), W, H), EncodeHdr(rgbeSpread(rgbT), tw, th)},
  };
  for (const Format& format : formats) {
    const std::string source = std::string(format.name) + ".img",
                      templ = std::string(format.name) + "-t.img";
    f.Input(source, format.source);
    f.Input(templ, format.templ);
    f.Match(std::string(format.name) + "-0.9", source, templ, 0.9);
    f.Match(std::string(format.name) + "-0.3", source, templ, 0.3);
    f.Canny(std::string(format.name) + "-40-120", source, 40, 120);
    // The 1.1 calls on the same files: defaults (null options), and a threshold of their own.
    f.Search(std::string(format.name) + "-search", f.Encoded(source), f.Encoded(templ), nullptr);
    f.Edges(std::string(format.name) + "-edges", f.Encoded(source), nullptr);
  }
  imgseek_search_options lowThreshold;
  imgseek_search_options_init(&lowThreshold);
  lowThreshold.threshold = 0.3;
  imgseek_edge_options lowEdges;
  imgseek_edge_options_init(&lowEdges);
  lowEdges.low = 120, lowEdges.high = 40;
  for (const char* name : {"png-rgb", "jpeg", "bmp-bottom-up", "gif"}) {
    const std::string source = std::string(name) + ".img", templ = std::string(name) + "-t.img";
    f.Search(std::string(name) + "-search-0.3", f.Encoded(source), f.Encoded(templ), &lowThreshold);
    f.Edges(std::string(name) + "-edges-120-40", f.Encoded(source), &lowEdges);
  }

  // Thresholds at their edges on one picture: every placement a candidate, none, NaN; Canny
  // thresholds swapped, equal, zero and beyond any gradient.
  f.Match("all-placements", "png-gray.img", "png-gray-t.img", -1.0);
  f.Match("above-one", "png-gray.img", "png-gray-t.img", 1.5);
  f.Match("nan-threshold", "png-gray.img", "png-gray-t.img", nan);
  f.Canny("swapped", "png-gray.img", 120, 40);
  f.Canny("equal", "png-gray.img", 80, 80);
  f.Canny("zero", "png-gray.img", 0, 0);
  f.Canny("unreachable", "png-gray.img", 1e9, 2e9);
  f.Canny("nan", "png-gray.img", nan, 100);

  // Several copies of one template: one entry each, best first. Copy k has k pixels changed,
  // so that no two copies score the same: the order of equal scores is left open.
  {
    const int w = 200, h = 150;
    Pixels field = TexturedGray(w, h, 3);
    const Pixels stamp = TexturedGray(31, 17, 11);
    int k = 0;
    for (const auto& at :
         {std::pair{5, 4}, std::pair{120, 30}, std::pair{60, 110}, std::pair{168, 132}}) {
      Pixels copy = stamp;
      for (int i = 0; i < k; ++i) copy[static_cast<std::size_t>(40 * i + 7)] ^= 0x40;
      Paste(field, w, copy, at.first, at.second, 31, 17);
      ++k;
    }
    f.Input("copies.img", EncodePng(field, w, h, 1));
    f.Input("copies-t.img", EncodePng(stamp, 31, 17, 1));
    f.Match("copies", "copies.img", "copies-t.img", 0.8);
  }

  // Template widths around the 16- and 32-byte vector blocks, on a source large enough that
  // every thread takes rows.
  {
    const int w = 640, h = 480;
    const Pixels big = ShapesGray(w, h, 21);
    f.Input("large.img", EncodePng(big, w, h, 1));
    f.Canny("large", "large.img", 30, 90);
    for (int tw2 : {15, 16, 17, 33, 48, 70}) {
      const std::string name = "large-w" + std::to_string(tw2);
      f.Input(name + "-t.img", EncodePng(Crop(big, w, 1, 301, 203, tw2, 9), tw2, 9, 1));
      f.Match(name, "large.img", name + "-t.img", 0.7);
    }
    // Large templates, where the transform path computes the cross terms.
    for (const auto& size : {std::pair<int, int>{96, 80}, std::pair<int, int>{128, 128}}) {
      const std::string name =
          "large-" + std::to_string(size.first) + "x" + std::to_string(size.second);
      f.Input(name + "-t.img", EncodePng(Crop(big, w, 1, 211, 147, size.first, size.second),
                                         size.first, size.second, 1));
      f.Match(name, "large.img", name + "-t.img", 0.5);
    }
  }

  // Small and degenerate inputs.
  {
    const Pixels flat(12 * 10, 128);
    f.Input("flat-t.img", EncodePng(flat, 12, 10, 1));
    // A flat template scores 0 everywhere (below this threshold; at 0 every placement would tie).
    f.Match("flat-template", "png-gray.img", "flat-t.img", 0.25);
    f.Match("template-is-source", "png-gray.img", "png-gray.img", 0.99);
    f.Match("template-larger", "png-gray-t.img", "png-gray.img", 0.5);
    const Pixels tiny = {0, 255, 0, 255, 0, 255, 0, 255, 0};
    f.Input("tiny.img", EncodePgm(tiny, 3, 3));
    f.Input("one.img", EncodePgm({77}, 1, 1));
    f.Canny("tiny", "tiny.img", 10, 20);
    f.Canny("one-pixel", "one.img", 10, 20);
    f.Match("one-pixel", "tiny.img", "one.img", -1.0);
    const std::string words = "not an image at all";
    f.Input("words.img", Bytes(words.begin(), words.end()));
    Bytes truncated = EncodePng(gray, W, H, 1);
    truncated.resize(truncated.size() / 2);
    f.Input("truncated.img", truncated);
    f.Match("undecodable-source", "words.img", "png-gray-t.img", 0.5);
    f.Match("undecodable-template", "png-gray.img", "words.img", 0.5);
    f.Match("truncated-source", "truncated.img", "png-gray-t.img", 0.5);
    f.Canny("undecodable", "words.img", 40, 120);
    f.Canny("truncated", "truncated.img", 40, 120);
  }
}

// Every file of a directory (such as the hostile inputs that once crashed the decoder) as an
// edge-map input, as a source and as a template.
bool WriteFileCases(FixtureWriter& f, const std::string& directory) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (error) {
    std::fprintf(stderr, "cannot list %s\n", directory.c_str());
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = "file-" + path.filename().string();
    for (char& c : name)  // the case list is split at white space
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    f.Input(name, bytes);
    f.Canny(name, name, 40, 120);
    f.Match(name + "-as-source", name, "png-gray-t.img", 0.5);
    f.Match(name + "-as-template", "png-gray.img", name, 0.5);
    // The 1.1 calls say why: the status and the decoder's reason.
    f.Search(name + "-search-source", f.Encoded(name), f.Encoded("png-gray-t.img"), nullptr);
    f.Search(name + "-search-template", f.Encoded("png-gray.img"), f.Encoded(name), nullptr);
    f.Edges(name + "-edges", f.Encoded(name), nullptr);
  }
  return true;
}

}  // namespace
}  // namespace imgseek::test

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <directory> [directory of further input files...]\n", argv[0]);
    return 2;
  }
  imgseek::test::FixtureWriter writer(argv[1]);
  imgseek::test::WriteCases(writer);
  imgseek::test::WriteInterfaceCases(writer);
  writer.Defaults();
  for (int i = 2; i < argc; ++i)
    if (!imgseek::test::WriteFileCases(writer, argv[i])) return 1;
  return writer.Finish() ? 0 : 1;
}
