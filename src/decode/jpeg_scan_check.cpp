#include "decode/jpeg_scan_check.h"

#include "decode/encoded_bytes.h"
#include "decode/jpeg_entropy_data.h"
#include "decode/jpeg_segment_walk.h"

namespace imgseek {
namespace {

constexpr unsigned kSos = 0xDA;
constexpr int kMaxComponents = 4;
constexpr unsigned kUnsent = 14;  // above every bit position the decoder admits (13)

bool IsFrameMarker(unsigned marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

struct Frame {
  bool known = false;
  bool progressive = false;
  int components = 0;
  unsigned ids[kMaxComponents] = {};
};

// The decoder takes the first frame header; a later one makes it fail.
void ReadFrame(EncodedBytes& in, unsigned marker, Frame& frame) {
  in.Skip(2 + 1 + 4);  // length, precision, height, width
  const int components = static_cast<int>(in.Get8());
  if (components != 1 && components != 3 && components != 4) return;  // refused by the decoder
  frame.known = true;
  frame.progressive = marker == 0xC2;
  frame.components = components;
  for (int i = 0; i < components; ++i) {
    frame.ids[i] = in.Get8();
    in.Skip(2);  // sampling factors, quantisation table
  }
}

// What the earlier scans left: the components a sequential scan decoded, and the lowest bit
// position each progressive coefficient was sent at.
struct ScanHistory {
  bool decoded[kMaxComponents] = {};
  unsigned lowestBit[kMaxComponents][64];
  ScanHistory() {
    for (auto& component : lowestBit)
      for (unsigned& bit : component) bit = kUnsent;
  }
};

struct Scan {
  int count = 0;
  int components[kMaxComponents] = {};
  unsigned ss = 0, se = 0, ah = 0, al = 0;
};

// The scan header as the decoder reads it; false when the decoder refuses it (then it runs no
// scan here, and none after).
bool ReadScan(EncodedBytes& in, const Frame& frame, Scan& scan) {
  const unsigned headerLength = in.Get16Be();
  scan.count = static_cast<int>(in.Get8());
  if (scan.count < 1 || scan.count > kMaxComponents || scan.count > frame.components) return false;
  if (headerLength != 6 + 2 * static_cast<unsigned>(scan.count)) return false;
  for (int i = 0; i < scan.count; ++i) {
    const unsigned id = in.Get8(), tables = in.Get8();
    int which = 0;
    while (which < frame.components && frame.ids[which] != id) ++which;
    if (which == frame.components || (tables >> 4) > 3 || (tables & 15) > 3) return false;
    scan.components[i] = which;
  }
  scan.ss = in.Get8();
  scan.se = in.Get8();
  const unsigned approximation = in.Get8();
  scan.ah = approximation >> 4;
  scan.al = approximation & 15;
  if (!frame.progressive) return scan.ss == 0 && scan.ah == 0 && scan.al == 0;
  if (scan.ss > 63 || scan.se > 63 || scan.ss > scan.se || scan.ah > 13 || scan.al > 13)
    return false;
  // The decoder's first block refuses a DC scan with AC coefficients, and an AC scan of several
  // components (it reads those as DC scans).
  if (scan.ss == 0) return scan.se == 0;
  return scan.count == 1;
}

bool Advances(const Frame& frame, const Scan& scan, ScanHistory& history) {
  for (int i = 0; i < scan.count; ++i) {
    const int c = scan.components[i];
    if (!frame.progressive) {
      if (history.decoded[c]) return false;
      history.decoded[c] = true;
      continue;
    }
    for (unsigned k = scan.ss; k <= scan.se; ++k) {
      if (scan.al >= history.lowestBit[c][k]) return false;
      history.lowestBit[c][k] = scan.al;
    }
  }
  return true;
}

}  // namespace

bool JpegScansAdvance(const unsigned char* data, std::int32_t length) {
  Frame frame;
  ScanHistory history;
  return WalkJpegSegments(data, length, [&](unsigned marker, EncodedBytes& in) {
    const std::int64_t segmentStart = in.pos;
    bool advances = true;
    if (IsFrameMarker(marker) && !frame.known) {
      ReadFrame(in, marker, frame);
    } else if (marker == kSos && frame.known) {
      // A scan the decoder refuses ends its decoding; the walk goes on regardless.
      Scan scan;
      advances = !ReadScan(in, frame, scan) || Advances(frame, scan, history);
    }
    // Every segment is skipped by its length, read or not.
    in.pos = segmentStart;
    SkipSegment(in, marker);
    return advances;
  });
}

}  // namespace imgseek
