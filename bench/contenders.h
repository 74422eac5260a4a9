// The two contenders behind one interface: each call returns a small figure of its answer
// (matches found, or bytes of the edge file) so that the rows can show the answers agree.
#pragma once

#include <cstddef>

#include "scenes.h"

namespace bench {

struct Contender {
  const char* name;
  void (*setThreads)(int threads);  // 0: the runtime's default
  // Decoded pixels in, match list text out: matches found (0 for none).
  std::size_t (*searchPixels)(const Gray& source, const Gray& templ, double threshold);
  // Encoded files in, match list text out.
  std::size_t (*searchFiles)(const Bytes& source, const Bytes& templ, double threshold);
  // Decoded pixels in, edge map BMP file out: its length.
  std::size_t (*edgesPixels)(const Gray& image, double low, double high);
  // Encoded file in, edge map BMP file out.
  std::size_t (*edgesFile)(const Bytes& image, double low, double high);
  // Decoding alone: the pixel count.
  std::size_t (*decode)(const Bytes& image);
};

const Contender& Ours();

// Null when the benchmark was built without OpenCV.
const Contender* Peer();

}  // namespace bench
