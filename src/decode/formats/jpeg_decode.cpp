// JPEG through stb_image's steps (jpeg_steps.h), to grey or to the colour planes.
//
// Grey: for a grey or YCbCr file, stb_image's one-channel image is the first component's plane:
// its load runs the IDCT of every block of every component, then copies that plane out. Here
// every block is still decoded in stb_image's order with its tables and steps (through a
// faster reader of the same bits), but only the first
// component's blocks go through its IDCT, straight into the image: band by band as a baseline
// scan is decoded, or once a progressive file's scans are read, on the team.
//
// Colour: every block into its component's plane as stb_image puts it, then stb_image's
// upsampling and colour conversion row by row on the team, split into the planes.
//
// The restart intervals of a baseline scan are decoded apart on the team where the markers
// allow. CMYK and YCCK files, and for grey RGB files and a first component sampled below the
// others, are left to stb_image, and so is every file on which one of the steps fails or that
// the reader is not sure to read as stb_image: its own load then answers, with its refusal and
// reason where it refuses.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "base/parallel_for.h"
#include "base/thread_team.h"
#include "decode/decoder_allocator.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/jpeg_steps.h"

namespace imgseek {
namespace {

// Bands of 2048 luma blocks: 256 KB of coefficients, transformed while they are in the cache.
constexpr std::int32_t kBandBlocks = 2048;
// A restart interval split off to a thread holds at most this many luma blocks (1 MB).
constexpr std::int64_t kIntervalBlocks = 8192;
// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kPixelsPerThread = 65536;

struct StepsCloser {
  void operator()(imgseek_jpeg_steps* j) const { imgseek_jpeg_close(j); }
};
using Steps = std::unique_ptr<imgseek_jpeg_steps, StepsCloser>;

// Coefficient blocks, 64 shorts each, on 64-byte boundaries (the IDCT kernel loads 16 bytes at
// a time from aligned addresses).
class BlockStore {
 public:
  explicit BlockStore(std::size_t blocks) : store_(blocks * 64 + 32) {
    const auto address = reinterpret_cast<std::uintptr_t>(store_.data());
    blocks_ = store_.data() + ((64 - address % 64) % 64) / sizeof(short);
  }
  short* Block(std::size_t i) { return blocks_ + 64 * i; }

 private:
  std::vector<short> store_;
  short* blocks_ = nullptr;
};

// The grey image: a block of stb_image's plane, cropped to the image as its copy crops it.
class GrayTarget {
 public:
  GrayTarget(const imgseek_jpeg_steps* steps, PixelSink& sink)
      : steps_(steps), top_(sink.GrayRow(0)), width_(sink.width()), height_(sink.height()) {}

  void Put(short* coefficients, std::int32_t bx, std::int32_t by) const {
    const std::int32_t x0 = bx * 8, y0 = by * 8;
    if (x0 >= width_ || y0 >= height_) return;
    std::uint8_t* out = top_ + static_cast<std::ptrdiff_t>(y0) * width_ + x0;
    if (x0 + 8 <= width_ && y0 + 8 <= height_) {
      imgseek_jpeg_idct(steps_, out, width_, coefficients);
      return;
    }
    alignas(16) std::uint8_t pixels[64];
    imgseek_jpeg_idct(steps_, pixels, 8, coefficients);
    const std::int32_t w = std::min(8, width_ - x0), h = std::min(8, height_ - y0);
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(out + static_cast<std::ptrdiff_t>(y) * width_, pixels + 8 * y,
                  static_cast<std::size_t>(w));
  }

 private:
  const imgseek_jpeg_steps* steps_;
  std::uint8_t* top_;
  std::int32_t width_, height_;
};

// A baseline scan's restart intervals decoded apart on the team, each straight after its own
// marker (imgseek_jpeg_split_intervals), its luma blocks through the IDCT or, with `luma` null,
// every block into the planes. False when an interval is not the one stb_image reads.
bool DecodeIntervals(imgseek_jpeg_steps* steps, const imgseek_jpeg_scan& scan, int intervals,
                     const GrayTarget* target, int team) {
  const std::size_t blocks = static_cast<std::size_t>(scan.restart_interval) *
                             static_cast<std::size_t>(std::max(1, scan.luma_per_unit));
  std::vector<BlockStore> stores;
  for (int i = 0; i < (target != nullptr ? team : 0); ++i) stores.emplace_back(blocks);
  std::atomic<bool> failed{false};
  const std::int32_t pieces = std::min(intervals, 8 * team);
  auto work = [&](std::int32_t piece, std::int32_t slot) {
    const auto begin =
        static_cast<std::int32_t>(static_cast<std::int64_t>(intervals) * piece / pieces);
    const auto end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(intervals) * (piece + 1) / pieces);
    for (std::int32_t k = begin; k < end && !failed.load(std::memory_order_relaxed); ++k) {
      short* luma = target != nullptr ? stores[static_cast<std::size_t>(slot)].Block(0) : nullptr;
      if (imgseek_jpeg_decode_interval(steps, k, luma) == 0) {
        failed.store(true, std::memory_order_relaxed);
        return;
      }
      if (target == nullptr) continue;
      const std::int32_t first = k * scan.restart_interval;
      const std::int32_t count = std::min(scan.restart_interval, scan.units - first);
      for (std::int32_t u = first; u < first + count; ++u) {
        short* unit = luma + static_cast<std::ptrdiff_t>(64) * scan.luma_per_unit * (u - first);
        const std::int32_t ux = u % scan.units_per_row, uy = u / scan.units_per_row;
        for (int y = 0; y < scan.luma_v; ++y)
          for (int x = 0; x < scan.luma_h; ++x)
            target->Put(unit + 64 * (y * scan.luma_h + x), ux * scan.luma_h + x,
                        uy * scan.luma_v + y);
      }
    }
  };
  ParallelFor(pieces, team, work);
  if (failed.load()) return false;
  imgseek_jpeg_end_intervals(steps);
  return true;
}

// Whether a scan's restart intervals go to the team: a few of them, each of a size a thread's
// coefficient store can hold.
int SplitIntervals(imgseek_jpeg_steps* steps, const imgseek_jpeg_scan& scan, int team) {
  if (team < 2 || scan.restart_interval <= 0 ||
      static_cast<std::int64_t>(scan.restart_interval) * std::max(1, scan.luma_per_unit) >
          kIntervalBlocks)
    return 0;
  return imgseek_jpeg_split_intervals(steps);
}

// One baseline scan: its restart intervals on the team where it has them, otherwise on the
// calling thread, bands of units decoded into a coefficient store, each band transformed before
// the next is decoded. Returns false when stb_image would fail on the scan (or read it
// otherwise).
//
// Without restart intervals the team takes no part: the decoding is serial and the IDCT under
// a tenth of the time, and a worker kept to one processor decodes at half speed or worse where
// that processor is shared.
// The bench's 4K row with the decoding on a worker and a second one transforming the bands
// behind it: 47.6 ms against 23.0 ms on the calling thread (a busy 15-core machine).
bool DecodeBaselineScan(imgseek_jpeg_steps* steps, const GrayTarget& target, int team) {
  imgseek_jpeg_scan scan;
  imgseek_jpeg_scan_of(steps, &scan);
  if (scan.units == 0) return true;
  if (scan.luma_per_unit > 0)
    if (const int intervals = SplitIntervals(steps, scan, team))
      return DecodeIntervals(steps, scan, intervals, &target, team);
  int ended = 0;
  if (scan.luma_per_unit == 0) {
    // No luma: decoded for the bit stream's sake (and its errors), nothing kept.
    return imgseek_jpeg_decode_units(steps, 0, scan.units, nullptr, &ended) >= 0;
  }
  const std::int32_t bandUnits = std::max(1, kBandBlocks / scan.luma_per_unit);
  BlockStore store(static_cast<std::size_t>(bandUnits) * scan.luma_per_unit);
  for (std::int32_t first = 0; first < scan.units && ended == 0;) {
    const int got = imgseek_jpeg_decode_units(steps, first, std::min(bandUnits, scan.units - first),
                                              store.Block(0), &ended);
    if (got < 0) return false;
    for (std::int32_t u = first; u < first + got; ++u) {
      short* blocks = store.Block(static_cast<std::size_t>(u - first) * scan.luma_per_unit);
      const std::int32_t ux = u % scan.units_per_row, uy = u / scan.units_per_row;
      for (int y = 0; y < scan.luma_v; ++y)
        for (int x = 0; x < scan.luma_h; ++x)
          target.Put(blocks + 64 * (y * scan.luma_h + x), ux * scan.luma_h + x,
                     uy * scan.luma_v + y);
    }
    first += got;
  }
  return true;
}

// A progressive file's luma blocks, dequantised as stb_image's finish does, rows of blocks
// shared out to the team.
void PutProgressiveLuma(const imgseek_jpeg_steps* steps, const imgseek_jpeg_frame& frame,
                        const GrayTarget& target, int team) {
  const unsigned short* dequant = imgseek_jpeg_luma_dequant(steps);
  const std::int32_t rows = frame.luma_blocks_high;
  const std::int32_t pieces = std::max(1, std::min(rows, 4 * team));
  auto work = [&](std::int32_t piece, std::int32_t) {
    alignas(16) short data[64];
    const auto begin = static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * piece / pieces);
    const auto end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * (piece + 1) / pieces);
    for (std::int32_t by = begin; by < end; ++by)
      for (std::int32_t bx = 0; bx < frame.luma_blocks_wide; ++bx) {
        const short* coefficients = imgseek_jpeg_luma_coefficients(steps, bx, by);
        for (int i = 0; i < 64; ++i) data[i] = static_cast<short>(coefficients[i] * dequant[i]);
        target.Put(data, bx, by);
      }
  };
  ParallelFor(pieces, team, work);
}

// The scans, as stb_image's loop reads them. False where stb_image's own load must answer.
bool DecodeScans(imgseek_jpeg_steps* steps, const imgseek_jpeg_frame& frame,
                 const GrayTarget& target, int team) {
  for (;;) {
    const int next = imgseek_jpeg_next_scan(steps);
    if (next < 0) return false;
    if (next == 0) break;
    if (frame.progressive) {
      if (!imgseek_jpeg_decode_progressive_scan(steps)) return false;
    } else if (!DecodeBaselineScan(steps, target, team)) {
      return false;
    }
    imgseek_jpeg_end_scan(steps);
  }
  if (frame.progressive) PutProgressiveLuma(steps, frame, target, team);
  return imgseek_jpeg_gray_is_luma(steps) != 0;
}

// The colour planes: every block through the IDCT into its component's plane as stb_image
// decodes them, then its upsampling and colour conversion row by row, the rows shared out to
// the team and split into the planes as they are made (stb_image makes them on one thread into
// a four-channel image, which the planes were then split from).
FastDecode DecodeColour(imgseek_jpeg_steps* steps, const imgseek_jpeg_frame& frame,
                        PixelSink& sink) {
  const std::int32_t width = frame.width, height = frame.height;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(sink.threads()), pixels / kPixelsPerThread, height})));
  for (;;) {
    const int next = imgseek_jpeg_next_scan(steps);
    if (next < 0) return FastDecode::NotTaken;
    if (next == 0) break;
    if (frame.progressive) {
      if (!imgseek_jpeg_decode_progressive_scan(steps)) return FastDecode::NotTaken;
    } else {
      imgseek_jpeg_scan scan;
      imgseek_jpeg_scan_of(steps, &scan);
      int ended = 0;
      if (const int intervals = SplitIntervals(steps, scan, team)) {
        if (!DecodeIntervals(steps, scan, intervals, nullptr, team)) return FastDecode::NotTaken;
      } else if (scan.units > 0 &&
                 imgseek_jpeg_decode_units(steps, 0, scan.units, nullptr, &ended) < 0) {
        return FastDecode::NotTaken;
      }
    }
    imgseek_jpeg_end_scan(steps);
  }
  if (frame.progressive) imgseek_jpeg_finish_planes(steps);
  if (imgseek_jpeg_colour_rows_ready(steps) == 0) return FastDecode::NotTaken;
  sink.Allocate(frame.width, frame.height, frame.components >= 3 ? 3 : 1);
  const std::size_t rgbaBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t scratchBytes = rgbaBytes + 3 * (static_cast<std::size_t>(width) + 3);
  std::vector<std::uint8_t> scratch(scratchBytes * static_cast<std::size_t>(team));
  const std::int32_t pieces = std::max(1, std::min<std::int32_t>(height, 4 * team));
  auto rows = [&](std::int32_t piece, std::int32_t slot) {
    std::uint8_t* rgba = scratch.data() + scratchBytes * static_cast<std::size_t>(slot);
    const auto begin =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * piece / pieces);
    const auto end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (piece + 1) / pieces);
    for (std::int32_t y = begin; y < end; ++y) {
      imgseek_jpeg_colour_row(steps, y, rgba, rgba + rgbaBytes);
      std::uint8_t* r = sink.PlaneRow(0, y);
      std::uint8_t* g = sink.PlaneRow(1, y);
      std::uint8_t* b = sink.PlaneRow(2, y);
      for (std::int32_t x = 0; x < width; ++x) {
        r[x] = rgba[4 * x];
        g[x] = rgba[4 * x + 1];
        b[x] = rgba[4 * x + 2];
      }
      if (std::uint8_t* a = sink.PlaneRow(3, y))
        std::memset(a, 255, static_cast<std::size_t>(width));
    }
  };
  ParallelFor(pieces, team, rows);
  return FastDecode::Decoded;
}

}  // namespace

FastDecode DecodeJpegFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  Steps steps(imgseek_jpeg_open(data, length, sink.colour() ? 1 : 0));
  if (!steps) return FastDecode::NotTaken;
  imgseek_jpeg_frame frame;
  imgseek_jpeg_frame_of(steps.get(), &frame);
  if (sink.colour())
    return frame.components == 4 ? FastDecode::NotTaken : DecodeColour(steps.get(), frame, sink);
  if (!frame.luma_full || (frame.components != 1 && frame.components != 3) ||
      (frame.components == 3 && imgseek_jpeg_gray_is_luma(steps.get()) == 0))
    return FastDecode::NotTaken;
  if (!sink.Allocate(frame.width, frame.height, frame.components >= 3 ? 3 : 1)) {
    return DecoderAllocationScope::Exhausted() ? FastDecode::OutOfMemory : FastDecode::NotTaken;
  }
  const std::int64_t pixels = static_cast<std::int64_t>(frame.width) * frame.height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>(TeamSize(sink.threads()), pixels / kPixelsPerThread)));
  const GrayTarget target(steps.get(), sink);
  if (!DecodeScans(steps.get(), frame, target, team)) {
    sink.TakeGray();  // released: stb_image's load answers, from the start
    return FastDecode::NotTaken;
  }
  return FastDecode::Decoded;
}

}  // namespace imgseek
