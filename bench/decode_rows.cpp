/*
 * Builds colour pictures in memory, encodes them into several file formats and times how long
 * those files take to decode to grey. A generated grey scene is tinted into an RGB picture, small
 * local writers turn it into BMP, PPM, PGM, TGA and PNG bytes, and the timing loop hands the same
 * bytes to our decoder, to the peer if there is one, and to stb_image. Encoding is finished before
 * timing starts, so the figures hold decoding and no writing. The JPEG rows follow at the end.
 */
#include "decode_rows.h"

#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contenders.h"
#include "decode/decode_gray.h"
#include "jpeg_rows.h"
#include "scenes.h"
#include "scenes_encode.h"
#include "timing.h"

namespace bench {
namespace {

// Local to this file's unnamed namespace and separate from the bench::Rgb of mode_rows.h.
// Including that header here would make the name ambiguous in RunDecodeRows.
struct Rgb {
  int width, height;
  std::vector<std::uint8_t> pixels;  // R, G, B
};

// A screenshot's grey scene with colour: flat panels, text-like edges, some gradients.
Rgb ColourScreenshot(int width, int height) {
  const Gray g = MakeScene(SceneKind::Screenshot, width, height, 1);
  Rgb out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const unsigned v = g.pixels[i];
      // Red keeps the grey value unchanged, which EncodePgm relies on to get the grey scene back.
      out.pixels[3 * i] = static_cast<std::uint8_t>(v);
      // Green wraps modulo 256 and shifts by one every 32 rows: v = 100 at y = 64 gives 300 + 2 =
      // 302, stored as 46.
      out.pixels[3 * i + 1] = static_cast<std::uint8_t>((v * 3 + (y >> 5)) & 255);
      // Blue falls as v rises and drops by one every 64 columns. At the widest size used its
      // minimum is 255 - 127 - 59 = 69, so it does not wrap.
      out.pixels[3 * i + 2] = static_cast<std::uint8_t>(255 - v / 2 - (x >> 6));
    }
  return out;
}

// Low byte first, whatever the host's byte order: 1920 (0x0780) is written as 80 07. BMP and TGA
// both store their numbers this way.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// BMP as a screen-capture host writes it: 24 or 32 bits (BI_RGB), rows bottom-up.
Bytes EncodeBmp(const Rgb& image, int bits) {
  const std::uint32_t rowBytes = static_cast<std::uint32_t>(image.width) * (bits / 8);
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and a stride
  // of 16. At 1920 and 3840 pixels the rows are already multiples of 4.
  const std::uint32_t stride = (rowBytes + 3) & ~3u;
  Bytes b = {'B', 'M'};
  // File size first, then a reserved field, then the offset of the pixels: 14 bytes of file header
  // plus 40 of info header make 54.
  Put32(b, 54 + stride * image.height);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(image.width));
  // A positive height declares the rows bottom-up, which is why the loop below starts at the last
  // row.
  Put32(b, static_cast<std::uint32_t>(image.height));
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(bits));
  // Six zero fields end the info header; the first is the compression, where 0 means BI_RGB.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      b.insert(b.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      if (bits == 32) b.push_back(255);
    }
    b.resize(b.size() + (stride - rowBytes), 0);
  }
  return b;
}

Bytes EncodePpm(const Rgb& image) {
  const std::string header =
      "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  Bytes b(header.begin(), header.end());
  b.insert(b.end(), image.pixels.begin(), image.pixels.end());
  return b;
}

Bytes EncodePgm(const Rgb& image) {
  const std::string header =
      "P5\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  Bytes b(header.begin(), header.end());
  // One byte in three, the red one, so this file holds the grey scene itself and not a weighted
  // mix of the colours.
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) b.push_back(image.pixels[i]);
  return b;
}

// TGA, 24 bits, bottom-up; run-length packets of up to 128 equal pixels, else literal ones.
Bytes EncodeTga(const Rgb& image, bool runLength) {
  // The first 12 of the 18 header bytes. Image type 10 is run-length true colour and 2 is
  // uncompressed; the zeros declare no identifier, no colour map and origin (0, 0).
  Bytes b = {0, 0, static_cast<unsigned char>(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, static_cast<unsigned>(image.width));
  Put16(b, static_cast<unsigned>(image.height));
  // 24 bits per pixel, and a descriptor of 0, which puts the origin at the bottom left to match
  // the row order below.
  b.insert(b.end(), {24, 0});
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 3;
    auto same = [&](int x1, int x2) {
      return row[3 * x1] == row[3 * x2] && row[3 * x1 + 1] == row[3 * x2 + 1] &&
             row[3 * x1 + 2] == row[3 * x2 + 2];
    };
    auto bgr = [&](int x) { b.insert(b.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]}); };
    if (!runLength) {
      for (int x = 0; x < image.width; ++x) bgr(x);
      continue;
    }
    // Packets are built row by row, so none crosses a row end.
    for (int x = 0; x < image.width;) {
      int run = 1;
      while (x + run < image.width && run < 128 && same(x, x + run)) ++run;
      if (run > 1) {
        // The high bit marks a run and the low seven bits hold its length less one: 5 equal pixels
        // give 0x84, the maximum of 128 gives 0xFF.
        b.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
        bgr(x);
      } else {
        // A literal packet grows until a pixel equals the one before it, so it takes in the first
        // pixel of the run that follows: A B B B becomes a literal of A B, then a run of two B.
        int literal = 1;
        while (x + literal < image.width && literal < 128 && !same(x + literal - 1, x + literal))
          ++literal;
        b.push_back(static_cast<unsigned char>(literal - 1));
        for (int k = 0; k < literal; ++k) bgr(x + k);
        run = literal;
      }
      x += run;
    }
  }
  return b;
}

Bytes EncodePng(const Rgb& image) {
  std::vector<std::uint8_t> rgba(image.pixels.size() / 3 * 4);
  for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 3, j += 4)
    rgba[j] = image.pixels[i], rgba[j + 1] = image.pixels[i + 1], rgba[j + 2] = image.pixels[i + 2],
    rgba[j + 3] = 255;
  Bytes bytes;
  bench_encode_rgba_png(rgba.data(), image.width, image.height, &bytes);
  return bytes;
}

// The name is both the table's input column and the text --only is matched against, so "TGA"
// selects the plain and the run-length file.
struct Encoded {
  const char* name;
  Bytes file;
};

void Print(const char* threads, const std::string& image, const char* input, const char* what,
           const Timed& t, bool withPeer) {
  char ratio[16] = "-", peer[16] = "-", figures[48];
  // With no peer, or a peer figure of 0, the peer and ratio columns stay "-". Otherwise the ratio
  // is ours over peer: 3 ms against 4 ms prints 0.750, and below 1 we are faster.
  if (withPeer && t.peerFigure != 0) {
    std::snprintf(peer, sizeof peer, "%.2f", t.peerMs);
    std::snprintf(ratio, sizeof ratio, "%.3f", t.peerMs > 0 ? t.oursMs / t.peerMs : 0.0);
    std::snprintf(figures, sizeof figures, "%zu / %zu", t.oursFigure, t.peerFigure);
  } else {
    std::snprintf(figures, sizeof figures, "%zu", t.oursFigure);
  }
  std::printf("| %-7s | %-3s | %-9s | %-7s | %-34s | %10.2f | %9s | %6s | %-15s |\n", "unset",
              threads, image.c_str(), input, what, t.oursMs, peer, ratio, figures);
  std::fflush(stdout);
}

}  // namespace

void RunDecodeRows(const Options& options) {
  const int rounds = options.rounds > 0 ? options.rounds : options.quick ? 5 : 15;
  const Contender* peer = Peer();
  PrintHeader();
  struct Size {
    const char* name;
    int width, height;
  };
  for (const Size size : {Size{"1920x1080", 1920, 1080}, Size{"3840x2160", 3840, 2160}}) {
    const Rgb image = ColourScreenshot(size.width, size.height);
    // A photograph compresses far less than a screen: inflating takes a larger share.
    const Gray photo = MakeScene(SceneKind::Photo, size.width, size.height, 3);
    const Encoded files[] = {{"BMP24", EncodeBmp(image, 24)},  {"BMP32", EncodeBmp(image, 32)},
                             {"PPM", EncodePpm(image)},        {"PGM", EncodePgm(image)},
                             {"TGA", EncodeTga(image, false)}, {"TGA RLE", EncodeTga(image, true)},
                             {"PNG", EncodePng(image)},        {"PNG photo", EncodeRgbaPng(photo)}};
    for (const Encoded& e : files) {
      if (!options.only.empty() && std::string(e.name).find(options.only) == std::string::npos)
        continue;
      const auto length = static_cast<std::int32_t>(e.file.size());
      // 1 is a single thread and 0 stands for all of them, as the label below shows.
      for (const int threads : {1, 0}) {
        Ours().setThreads(threads);
        if (peer) peer->setThreads(threads);
        const char* thr = threads == 1 ? "1" : "all";
        const Timed fast = TimeRounds(
            rounds,
            [&] {
              return imgseek::DecodeGrayWithin(e.file.data(), length, 0, threads).image.size();
            },
            peer ? std::function<std::size_t()>([&] { return peer->decode(e.file); }) : nullptr);
        Print(thr, size.name, e.name, "decode to grey", fast, peer != nullptr);
        // stb_image's one-channel decode alone (no guards), serial: the road every format took.
        if (threads == 1) {
          // The peer is timed afresh here, so this ratio compares rounds that alternated with
          // stb_image's own and not with the row above.
          const Timed plain = TimeRounds(
              rounds,
              [&] {
                int w = 0, h = 0, n = 0;
                stbi_uc* p = stbi_load_from_memory(e.file.data(), length, &w, &h, &n, 1);
                // Freed inside the timed call, so stb_image's time includes releasing its pixels.
                stbi_image_free(p);
                return static_cast<std::size_t>(w) * h;
              },
              peer ? std::function<std::size_t()>([&] { return peer->decode(e.file); }) : nullptr);
          Print(thr, size.name, e.name, "decode to grey, stb_image alone", plain, peer != nullptr);
        }
      }
    }
  }
  RunJpegRows(options);
}

}  // namespace bench
