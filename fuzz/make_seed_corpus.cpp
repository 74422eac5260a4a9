// Writes the fuzz targets' seed corpora: tiny valid images of every format the decoder reads,
// each cut short at many lengths, and headers that claim huge, large and empty sizes.
//   make_seed_corpus <output directory>
// creates <output>/decode_gray, <output>/canny_bmp, <output>/match_template and
// <output>/fast_decode (BMP, PNM, TGA and HDR of many layouts, JPEG of several samplings,
// restart intervals and progressive scans).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/image_files.h"
#include "support/jpeg_variants.h"
#include "support/layout_files.h"
#include "support/other_formats.h"

namespace {

using imgseek::test::Bytes;
namespace fs = std::filesystem;
namespace t = imgseek::test;

// The name does two jobs: it becomes the file name in the corpus directories, and its leading
// letters tell HugeClaims and SizeClaims which header layout to patch. A new seed of a binary
// format must therefore start with that format's prefix, such as "png" or "tga".
struct Seed {
  std::string name;
  Bytes file;
};

// Interleaved R, G, B with three unlike channels, so that swapped or dropped channels change the
// picture: green is the inverse of red, and blue is a ramp that wraps at 256 (pixel 37 gives 259,
// stored as 3).
std::vector<std::uint8_t> Rgb(int w, int h) {
  const auto g = t::TexturedGray(w, h, 3);
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < w * h; ++i)
    rgb.insert(rgb.end(),
               {g[i], static_cast<std::uint8_t>(255 - g[i]), static_cast<std::uint8_t>(i * 7)});
  return rgb;
}

// Expects whole RGB triples, since it reads i + 1 and i + 2 unchecked. Alpha is the pixel's byte
// offset modulo 256: pixel 1 gets 3, and pixel 86 gets 258, stored as 2, so transparent, partial
// and nearly opaque values all occur.
std::vector<std::uint8_t> WithAlpha(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], static_cast<std::uint8_t>(i)});
  return rgba;
}

std::vector<Seed> ValidImages() {
  constexpr int w = 12, h = 9;
  const auto gray = t::TexturedGray(w, h, 5);
  const auto rgb = Rgb(w, h);
  const auto rgba = WithAlpha(rgb);
  std::vector<std::uint16_t> gray16, rgb16;
  // A factor of 257 alone would repeat the grey byte in both halves of the sample; adding i sets
  // them apart. Grey 10 at i = 3 gives 2573, or 0x0A0D, so a reader that takes the wrong half is
  // noticed. Sums above 65535 wrap.
  for (std::size_t i = 0; i < gray.size(); ++i)
    gray16.push_back(static_cast<std::uint16_t>(gray[i] * 257 + i));
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb16.push_back(static_cast<std::uint16_t>(rgb[i] * 251 + i));
  std::vector<std::uint8_t> rgbe;
  // The fourth byte is the exponent shared by the three mantissas. In Radiance's encoding 128
  // scales a mantissa by 1/256, so 128 stands for 0.5; the 130 used for the wide image is four
  // times brighter.
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgbe.insert(rgbe.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 128});
  const auto wideGray = t::TexturedGray(20, 3, 9);
  std::vector<std::uint8_t> wideRgbe;
  for (std::uint8_t v : wideGray)
    wideRgbe.insert(wideRgbe.end(), {v, v, static_cast<std::uint8_t>(v / 2), 130});
  // Some entries reuse a buffer under another size. The 17 x 5 JPEG takes 85 of the 108 RGB
  // pixels, and hdr_flat the first 24 RGBE pixels as 6 x 4. Width 6 is below the 8 pixels that
  // Radiance's run-length rows need, which is why hdr_rle has a 20-pixel-wide image of its own.
  return {
      {"png_gray", t::EncodePng(gray, w, h, 1)},
      {"png_rgb", t::EncodePng(rgb, w, h, 3)},
      {"png_rgba", t::EncodePng(rgba, w, h, 4)},
      {"png16_gray", t::EncodePng16Gray(gray16, w, h)},
      {"png16_rgb", t::EncodePng16Rgb(rgb16, w, h)},
      {"bmp24", t::EncodeBmp24(rgb, w, h, false)},
      {"bmp24_topdown", t::EncodeBmp24(rgb, w, h, true)},
      {"bmp32", t::EncodeBmp(rgba, w, h, 4)},
      {"bmp8", t::EncodeBmp8Gray(gray, w, h)},
      {"gif", t::EncodeGifGray({gray}, w, h)},
      {"gif_two_frames", t::EncodeGifGray({gray, t::TexturedGray(w, h, 6)}, w, h)},
      {"psd_raw", t::EncodePsd(rgb, w, h, 3, false)},
      {"psd_rle", t::EncodePsd(rgba, w, h, 4, true)},
      {"pic_raw", t::EncodePic(rgb, w, h, 3, false)},
      {"pic_rle", t::EncodePic(rgba, w, h, 4, true)},
      {"jpeg_gray", t::EncodeJpeg(gray, w, h, 1, 90)},
      {"jpeg_rgb", t::EncodeJpeg(rgb, 17, 5, 3, 95)},
      {"jpeg_rgb_subsampled", t::EncodeJpeg(rgb, w, h, 3, 50)},
      {"pgm", t::EncodePgm(gray, w, h)},
      {"ppm", t::EncodePpm(rgb, w, h)},
      {"pgm16", t::EncodePnm16(gray16, w, h, 1)},
      {"ppm16", t::EncodePnm16(rgb16, w, h, 3)},
      {"hdr_flat",
       t::EncodeHdr(std::vector<std::uint8_t>(rgbe.begin(), rgbe.begin() + 6 * 4 * 4), 6, 4)},
      {"hdr_rle", t::EncodeHdr(wideRgbe, 20, 3)},
      {"tga_rle", t::EncodeTga(rgb, w, h, 3)},
      {"tga_raw_gray", t::EncodeTgaRaw(gray, w, h, 1)},
      {"tga_raw_rgba", t::EncodeTgaRaw(rgba, w, h, 4)},
  };
}

// Overwrites in place and never changes the length. A patch that would run past the end is dropped
// whole, so no field is left half written; one that ends exactly at the last byte is applied.
void Put(Bytes& b, std::size_t at, std::initializer_list<unsigned> bytes) {
  if (at + bytes.size() > b.size()) return;
  for (unsigned v : bytes) b[at++] = static_cast<unsigned char>(v);
}

// The same files with width and height fields rewritten to sizes far beyond any ceiling.
std::vector<Seed> HugeClaims(const std::vector<Seed>& valid) {
  std::vector<Seed> out;
  for (const Seed& s : valid) {
    Bytes b = s.file;
    const std::string& n = s.name;
    // Each patch follows its format's byte order: PNG, PSD and PIC store the high byte first, BMP,
    // GIF and TGA the low byte first. The BMP patch also replaces the sign of the height, so
    // bmp24_topdown_huge no longer claims top-down rows.
    if (n.rfind("png", 0) == 0) Put(b, 16, {0, 0, 0x80, 0, 0, 0, 0x80, 0});       // 32768^2
    else if (n.rfind("bmp", 0) == 0) Put(b, 18, {0, 0x80, 0, 0, 0, 0x80, 0, 0});  // 32768^2
    else if (n.rfind("gif", 0) == 0) Put(b, 6, {0xFF, 0xFF, 0xFF, 0xFF});         // 65535^2
    else if (n.rfind("psd", 0) == 0) Put(b, 14, {0, 0, 0x80, 0, 0, 0, 0x80, 0});  // 32768^2
    else if (n.rfind("pic", 0) == 0) Put(b, 92, {0x7F, 0xFF, 0x7F, 0xFF});
    else if (n.rfind("tga", 0) == 0) Put(b, 12, {0xFF, 0xFF, 0xFF, 0xFF});
    else if (n.rfind("jpeg", 0) == 0) {
      // Finds the first baseline (C0) or progressive (C2) frame header. After the two marker bytes
      // come a 2-byte length and a 1-byte precision, so height and width fill i + 5 to i + 8; the
      // loop bound keeps those four bytes inside the file.
      for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
          Put(b, i + 5, {0xFF, 0xFF, 0xFF, 0xFF});
          break;
        }
    } else {
      // PNM and HDR write their sizes as decimal text, whose length varies with the value, so they
      // can't be patched at a fixed offset.
      continue;  // text headers: written below
    }
    out.push_back({s.name + "_huge", b});
  }
  // The literal reaches std::string as a C string, which ends at the first zero byte. Payloads
  // given here must therefore contain no \x00.
  const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  out.push_back({"pgm_huge", text("P5\n30000 30000\n255\n\x01\x02\x03")});
  out.push_back({"ppm16_huge", text("P6\n20000 20000\n65535\n\x01\x02\x03\x04\x05\x06")});
  // The pixel bytes open a run-length row that agrees with the header: 2, 2, then the width 0x7530
  // = 30000. Next comes 0x85, a run of 133 - 128 = 5 bytes of value 1, and there the data stops.
  out.push_back(
      {"hdr_huge",
       text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 30000 +X 30000\n\x02\x02\x75\x30\x85\x01")});
  return out;
}

// The same files claiming 11585 x 11585 pixels, just inside the 64-bit ceiling, so that the
// decoder itself meets a large claim over a few bytes; and claiming a side of 0.
std::vector<Seed> SizeClaims(const std::vector<Seed>& valid) {
  std::vector<Seed> out;
  for (const Seed& s : valid) {
    const std::string& n = s.name;
    for (const bool zero : {false, true}) {
      Bytes b = s.file;
      // Only the width becomes 0; the height stays 11585 in both rounds. lo and hi must therefore
      // stand in the width field of each patch below, which for PSD and JPEG is the second one, as
      // these store the height first.
      const unsigned lo = zero ? 0 : 0x41, hi = zero ? 0 : 0x2D;  // 11585 = 0x2D41
      if (n.rfind("png", 0) == 0) Put(b, 16, {0, 0, hi, lo, 0, 0, 0x2D, 0x41});
      else if (n.rfind("bmp", 0) == 0) Put(b, 18, {lo, hi, 0, 0, 0x41, 0x2D, 0, 0});
      else if (n.rfind("gif", 0) == 0) Put(b, 6, {lo, hi, 0x41, 0x2D});
      else if (n.rfind("psd", 0) == 0) Put(b, 14, {0, 0, 0x2D, 0x41, 0, 0, hi, lo});
      else if (n.rfind("pic", 0) == 0) Put(b, 92, {hi, lo, 0x2D, 0x41});
      else if (n.rfind("tga", 0) == 0) Put(b, 12, {lo, hi, 0x41, 0x2D});
      else if (n.rfind("jpeg", 0) == 0) {
        for (std::size_t i = 0; i + 8 < b.size(); ++i)
          if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            Put(b, i + 5, {0x2D, 0x41, hi, lo});
            break;
          }
      } else {
        continue;
      }
      out.push_back({s.name + (zero ? "_zero_width" : "_large"), b});
    }
  }
  const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  out.push_back({"pgm_zero_width", text("P5 0 100 255\n")});
  out.push_back({"ppm_zero_height", text("P6\n4 0\n255\n")});
  out.push_back({"pgm_large", text("P5\n11585 11585\n255\n\x01\x02\x03")});
  out.push_back(
      {"hdr_large",
       text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 11585 +X 11585\n\x02\x02\x2d\x41\x85\x01")});
  return out;
}

// Binary mode keeps newline bytes from being translated on Windows. A file already there under the
// same name is replaced, so two seeds for one directory need different names.
void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Prefixed(Bytes prefix, const Bytes& rest) {
  prefix.insert(prefix.end(), rest.begin(), rest.end());
  return prefix;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus <output directory>\n");
    return 2;
  }
  const fs::path root(argv[1]);
  const fs::path decode = root / "decode_gray", canny = root / "canny_bmp",
                 match = root / "match_template";
  const fs::path fast = root / "fast_decode";
  for (const auto& d : {decode, canny, match, fast}) fs::create_directories(d);

  const std::vector<Seed> valid = ValidImages();
  // The unmodified list stays separate because both claim builders and the truncation loop work
  // from it; truncating `all` would multiply the file count.
  std::vector<Seed> all = valid;
  for (Seed& s : HugeClaims(valid)) all.push_back(std::move(s));
  for (Seed& s : SizeClaims(valid)) all.push_back(std::move(s));
  // Truncations: every length of each valid file for the decoder alone, every seventh for the
  // edge map (whose 4-byte prefix holds thresholds 20 and 60).
  int files = 0;
  // Lengths run from 1 to one byte short of the file; the complete files are written by the next
  // loop.
  for (const Seed& s : valid)
    for (std::size_t n = 1; n < s.file.size(); ++n) {
      const Bytes cut(s.file.begin(), s.file.begin() + static_cast<std::ptrdiff_t>(n));
      Write(decode, s.name + "_cut" + std::to_string(n), cut);
      // The prefix is two 16-bit values, low byte first, in sixteenths: 0x0140 = 320 gives 20 and
      // 0x03C0 = 960 gives 60.
      if (n % 7 == 0)
        Write(canny, s.name + "_cut" + std::to_string(n), Prefixed({0x40, 1, 0xC0, 3}, cut));
      files += n % 7 == 0 ? 2 : 1;
    }
  for (const Seed& s : all) {
    Write(decode, s.name, s.file);
    Write(fast, s.name, s.file);
    Write(canny, s.name, Prefixed({0x40, 1, 0xC0, 3}, s.file));
    files += 3;
  }
  // Template searches: a source of each format against a crop of it, and the reverse pairing.
  const auto gray = t::TexturedGray(24, 18, 11);
  const Bytes templ = t::EncodePng(t::CropGray(gray, 24, 5, 4, 7, 6), 7, 6, 1);
  for (const Seed& s : all) {
    const std::size_t n = s.file.size();
    // The match_template input stores the source length in 16 bits, so a longer file could not be
    // split off correctly. Skipping it here leaves out both pairings.
    if (n > 0xFFFF) continue;
    // CorrelationThreshold turns 0xE0 into (224 - 128) / 128 = 0.75. The length follows low byte
    // first, so 300 is stored as 0x2C, 0x01.
    Bytes input = {0xE0, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    input.insert(input.end(), s.file.begin(), s.file.end());
    input.insert(input.end(), templ.begin(), templ.end());
    Write(match, s.name, input);
    const Bytes source = t::EncodePng(gray, 24, 18, 1);
    // The lower threshold, (144 - 128) / 128 = 0.125, lets weaker matches through. The 24 x 18
    // source leaves room for a 12 x 9 seed as the template.
    Bytes reverse = {0x90, static_cast<unsigned char>(source.size()),
                     static_cast<unsigned char>(source.size() >> 8)};
    reverse.insert(reverse.end(), source.begin(), source.end());
    reverse.insert(reverse.end(), s.file.begin(), s.file.end());
    Write(match, s.name + "_as_template", reverse);
    files += 2;
  }
  // The fast decoders' layouts: depths, header versions, bit fields, palettes, packets.
  for (const int headerSize : {12, 40, 108})
    for (const int bits : {1, 4, 8, 16, 24, 32})
      for (const std::int32_t compression : {0, 3}) {
        // The full cross product is written, including pairs that BMP does not define, such as bit
        // fields at 1 bit per pixel. Five pixels make row padding matter: at 24 bits a row is 15
        // bytes, padded to 16.
        t::BmpLayout l;
        l.headerSize = headerSize, l.bits = bits, l.compression = compression, l.width = 5,
        l.height = 3;
        // Red, green, blue, alpha: 5-6-5 without alpha at 16 bits, one byte per channel at every
        // other depth.
        const std::uint32_t masks[4] = {bits == 16 ? 0xF800u : 0xFF0000u,
                                        bits == 16 ? 0x07E0u : 0xFF00u, bits == 16 ? 0x1Fu : 0xFFu,
                                        bits == 16 ? 0u : 0xFF000000u};
        for (int k = 0; k < 4; ++k) l.masks[k] = masks[k];
        if (headerSize == 12 && bits <= 8) l.gap = 12;
        Write(fast,
              "bmp_" + std::to_string(headerSize) + "_" + std::to_string(bits) + "_" +
                  std::to_string(compression),
              t::MakeBmp(l, 1));
        ++files;
      }
  for (const char kind : {'5', '6'})
    for (const int maxValue : {255, 65535}) {
      t::PnmLayout l;
      // Kind 5 is grey and 6 is RGB; a maximum of 65535 makes each sample two bytes, high byte
      // first.
      l.kind = kind, l.maxValue = maxValue, l.width = 5, l.height = 3;
      Write(fast, std::string("pnm_") + kind + "_" + std::to_string(maxValue), t::MakePnm(l, 2));
      ++files;
    }
  for (const int type : {1, 2, 3, 9, 10, 11})
    for (const int bits : {8, 16, 24, 32}) {
      t::TgaLayout l;
      l.imageType = type, l.bits = bits, l.width = 5, l.height = 3;
      // Types 9 to 11 are the run-length forms of 1 to 3, so the remainder 1 picks both palette
      // types, 1 and 9. Their pixels are indices, hence no 24 or 32 bits. A maxIndex of 9 lies
      // beyond 7, the last entry of a palette of 8.
      if (type % 8 == 1) {
        if (bits > 16) continue;
        l.paletteBits = 24, l.paletteLength = 8, l.maxIndex = 9;
      }
      Write(fast, "tga_" + std::to_string(type) + "_" + std::to_string(bits), t::MakeTga(l, 3));
      ++files;
    }
  // HDR: flat, run-length, and run-length rows that turn flat (held in full, or ending early).
  for (const int width : {5, 12})
    for (const int flatFrom : {-1, 0, 1})
      for (const int flatRows : {-1, 1}) {
        t::HdrLayout l;
        l.width = width, l.height = 4, l.flatFrom = flatFrom, l.flatRows = flatRows;
        // Rows narrower than 8 pixels have no run-length form that could turn flat, so width 5
        // yields one file and width 12 all six.
        if (width < 8 && (flatFrom >= 0 || flatRows >= 0)) continue;
        Write(fast,
              "hdr_" + std::to_string(width) + "_" + std::to_string(flatFrom) + "_" +
                  std::to_string(flatRows),
              t::MakeHdr(l, 4));
        ++files;
      }
  // The grey JPEG road: samplings, restart intervals (their markers to be mutated), progressive.
  struct JpegSeed {
    // h0 and v0 set the sampling factors of the first component only; the others keep
    // JpegVariant's defaults. A restart of 0 means no interval.
    const char* name;
    int h0, v0, restart;
    bool progressive;
  };
  for (const JpegSeed& j :
       {JpegSeed{"jpeg_422_restart1", 2, 1, 1, false},
        JpegSeed{"jpeg_420_restart3", 2, 2, 3, false}, JpegSeed{"jpeg_411", 4, 1, 0, false},
        JpegSeed{"jpeg_444_progressive", 1, 1, 0, true},
        JpegSeed{"jpeg_420_progressive_restart2", 2, 2, 2, true}}) {
    t::JpegVariant variant;
    variant.h[0] = j.h0, variant.v[0] = j.v0, variant.restartMcus = j.restart;
    variant.progressive = j.progressive, variant.quality = 75;
    // Neither 37 nor 21 is a multiple of 8, so the last blocks in both directions are only partly
    // covered by the image.
    Write(fast, j.name, t::EncodeJpegVariant(Rgb(37, 21), 37, 21, variant));
    ++files;
  }
  // The total is counted by hand beside the Write calls, so a new Write needs its own increment.
  std::printf("wrote %d seed files under %s\n", files, root.string().c_str());
  return 0;
}
