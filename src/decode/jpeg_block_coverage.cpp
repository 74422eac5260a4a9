#include "decode/jpeg_block_coverage.h"

#include "decode/encoded_bytes.h"
#include "decode/jpeg_entropy_data.h"

namespace imgseek {
namespace {

constexpr unsigned kSos = 0xDA, kEoi = 0xD9;
constexpr int kMaxComponents = 4;

struct Frame {
  bool known = false;
  bool progressive = false;
  int components = 0;
  unsigned ids[kMaxComponents] = {};
  std::int64_t blocks[kMaxComponents] = {};  // at least as many as the decoder runs over
};

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

void ReadFrame(EncodedBytes& in, unsigned marker, Frame& frame) {
  in.Skip(2 + 1);  // length, precision
  const std::int64_t height = in.Get16Be(), width = in.Get16Be();
  const int components = static_cast<int>(in.Get8());
  if (components != 1 && components != 3 && components != 4) return;  // refused by the decoder
  unsigned h[kMaxComponents] = {}, v[kMaxComponents] = {}, hMax = 1, vMax = 1;
  for (int i = 0; i < components; ++i) {
    frame.ids[i] = in.Get8();
    const unsigned sampling = in.Get8();
    in.Skip(1);  // quantisation table
    h[i] = sampling >> 4, v[i] = sampling & 15;
    if (h[i] == 0 || v[i] == 0) return;  // refused by the decoder
    hMax = h[i] > hMax ? h[i] : hMax;
    vMax = v[i] > vMax ? v[i] : vMax;
  }
  for (int i = 0; i < components; ++i)
    frame.blocks[i] =
        CeilDiv(CeilDiv(width * h[i], hMax), 8) * CeilDiv(CeilDiv(height * v[i], vMax), 8);
  frame.known = true;
  frame.progressive = marker == 0xC2;
  frame.components = components;
}

// The blocks of a scan that decodes DC coefficients, else 0 (and 0 for a header the decoder
// refuses).
std::int64_t DcScanBlocks(EncodedBytes& in, const Frame& frame) {
  in.Skip(2);  // length
  const int count = static_cast<int>(in.Get8());
  if (count < 1 || count > frame.components) return 0;
  std::int64_t blocks = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned id = in.Get8();
    in.Skip(1);  // tables
    int which = 0;
    while (which < frame.components && frame.ids[which] != id) ++which;
    if (which == frame.components) return 0;
    blocks += frame.blocks[which];
  }
  const unsigned ss = in.Get8();
  in.Skip(1);  // end of band
  const unsigned ah = in.Get8() >> 4;
  return !frame.progressive || (ss == 0 && ah == 0) ? blocks : 0;
}

}  // namespace

bool JpegScanDataCoversBlocks(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  Frame frame;
  while (!in.AtEnd()) {
    while (!in.AtEnd() && in.At(in.pos) != 0xFF) ++in.pos;
    while (!in.AtEnd() && in.At(in.pos) == 0xFF) ++in.pos;
    if (in.AtEnd()) break;
    const unsigned marker = in.Get8();
    if (marker == kEoi) break;
    if (IsStandaloneJpegMarker(marker) || marker == 0x00) continue;
    const std::int64_t segmentStart = in.pos;
    std::int64_t blocks = 0;
    if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && !frame.known)
      ReadFrame(in, marker, frame);
    else if (marker == kSos && frame.known) blocks = DcScanBlocks(in, frame);
    in.pos = segmentStart;
    const std::int64_t headerLength = in.Get16Be();
    in.pos = segmentStart;
    SkipSegment(in, marker);
    // The entropy-coded data runs from the end of the scan header to the next marker; counting
    // its stuffed bytes and restart markers only makes it look longer.
    if (blocks > 0 && (in.pos - segmentStart - headerLength) * 8 >= blocks) return true;
  }
  return !frame.known;
}

}  // namespace imgseek
