// The rows of the search modes: colour, masked and multi-scale searches of 1080p scenes against
// our grey search of the same images and against OpenCV's matchTemplate (TM_CCOEFF_NORMED) on
// the same colour and masked images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench_rows.h"
#include "scenes.h"

namespace bench {

// Three packed planes of one size, R, G and B, and the same picture as RGB24 bytes.
struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// The three planes of scenes of `kind` (seeds 1, 5, 9) as one RGB picture.
Rgb MakeRgb(SceneKind kind, int width, int height);
// The size x size block at (x, y).
Rgb CropRgb(const Rgb& picture, int x, int y, int size);
// A disc over a size x size template (255 inside, 0 outside), as an alpha mask of an icon.
std::vector<std::uint8_t> Disc(int size);

// OpenCV's searches, followed by the same threshold and suppression as ours: the survivors.
// Without OpenCV they answer 0 and PeerHasModes() is false.
bool PeerHasModes();
std::size_t PeerSearchColour(const Rgb& source, const Rgb& templ, double threshold);
std::size_t PeerSearchMasked(const Rgb& source, const Rgb& templ,
                             const std::vector<std::uint8_t>& mask, double threshold);

void RunModeRows(const Options& options, const char* policy, bool allThreadsOnly);

}  // namespace bench
