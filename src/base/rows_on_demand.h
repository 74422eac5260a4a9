// An image whose rows are made when a stage first needs them, a block of rows at a time, by the
// first thread that needs them.
//
// A pass that makes a whole image before the stage that reads it ends at a join: the team waits
// for the last block, and the stage starts its team again behind it. Rows made on demand need
// neither: each work item of the reading stage makes the rows it reads and no other thread has
// started, and waits only for the blocks that others are making at that moment, a few
// microseconds' work each. The rows are also read while they are still in the cache of the
// processor that made them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace imgseek {

class RowsOnDemand {
 public:
  // Rows a block: 8 rows of 1080p colour pixels are 60 kB read and a few microseconds' work,
  // little beside a band of the scan that reads them, much beside the claim of a block.
  static constexpr std::int32_t kBlockRows = 8;

  // An image of `height` rows, none made yet. Throws std::bad_alloc.
  explicit RowsOnDemand(std::int32_t height);
  virtual ~RowsOnDemand() = default;
  RowsOnDemand(const RowsOnDemand&) = delete;
  RowsOnDemand& operator=(const RowsOnDemand&) = delete;

  // Rows [first, end) made (clipped to the image): this thread makes the blocks that no thread
  // has started, then waits for those that others are making. Any thread may call it at any
  // time; what the rows hold is seen by the caller once it returns.
  void Ready(std::int32_t first, std::int32_t end) noexcept;

  // Rows [first, end) made on a team of `threads` (0: the team's default), for a stage that reads
  // them all at once. Not inside a parallel region.
  void ReadyOnTeam(std::int32_t first, std::int32_t end, std::int32_t threads) noexcept;

 protected:
  // Makes rows [first, end), one block, once. Must not throw.
  virtual void MakeRows(std::int32_t first, std::int32_t end) noexcept = 0;

 private:
  std::int32_t height_;
  std::int32_t blocks_;
  // Per block: 0 not started, 1 being made, 2 made.
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
};

// The rows of a view into an image of rows on demand (none: every row is there already):
// row y of the view is row top + y of the image.
struct PendingRows {
  RowsOnDemand* image = nullptr;
  std::int32_t top = 0;

  void Ready(std::int32_t first, std::int32_t end) const noexcept {
    if (image != nullptr) image->Ready(top + first, top + end);
  }
  void ReadyOnTeam(std::int32_t first, std::int32_t end, std::int32_t threads) const noexcept {
    if (image != nullptr) image->ReadyOnTeam(top + first, top + end, threads);
  }
  // The rows of the view's part from row y down.
  PendingRows From(std::int32_t y) const { return {image, top + y}; }
};

}  // namespace imgseek
