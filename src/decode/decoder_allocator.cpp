#include "decode/decoder_allocator.h"

#include <cstdlib>
#include <cstring>

#include "decode/decode_limits.h"

#if defined(IMGSEEK_DECODER_ALLOCATION_GATE)
#include <atomic>
#endif

namespace imgseek {
namespace {

// stb_image holds at most about 20 blocks at once (a JPEG: its context, three buffers for each
// of four components, the output); 64 leaves room, and a full table refuses the request.
constexpr int kTrackedBlocks = 64;

struct TrackedBlocks {
  bool open = false;
  bool exhausted = false;
  int count = 0;
  void* blocks[kTrackedBlocks];
  std::size_t sizes[kTrackedBlocks];

  int Find(const void* block) const {
    for (int i = 0; i < count; ++i)
      if (blocks[i] == block) return i;
    return -1;
  }
  void Remove(int i) {
    --count;
    blocks[i] = blocks[count];
    sizes[i] = sizes[count];
  }
};

thread_local TrackedBlocks tracked;

#if defined(IMGSEEK_DECODER_ALLOCATION_GATE)
std::atomic<DecoderAllocationFilter> allocationFilter{nullptr};
// A refusal of the gate stands for exhausted memory.
bool FilterAdmits(std::size_t size) {
  const DecoderAllocationFilter filter = allocationFilter.load(std::memory_order_relaxed);
  if (filter == nullptr || filter(size)) return true;
  tracked.exhausted = true;
  return false;
}
#else
bool FilterAdmits(std::size_t) { return true; }
#endif

bool Admitted(std::size_t size) {
  if (size > MaxDecoderBlock) return false;
  if (tracked.open && tracked.count == kTrackedBlocks) return false;
  return FilterAdmits(size);
}

void Track(void* block, std::size_t size) {
  if (!tracked.open) return;
  tracked.blocks[tracked.count] = block;
  tracked.sizes[tracked.count] = size;
  ++tracked.count;
}

}  // namespace

DecoderAllocationScope::DecoderAllocationScope() {
  tracked.open = true;
  tracked.exhausted = false;
  tracked.count = 0;
}

DecoderAllocationScope::~DecoderAllocationScope() {
  for (int i = 0; i < tracked.count; ++i) std::free(tracked.blocks[i]);
  tracked.count = 0;
  tracked.open = false;
}

bool DecoderAllocationScope::Exhausted() { return tracked.exhausted; }

void DecoderAllocationScope::Keep(void* block) {
  const int i = tracked.Find(block);
  if (i >= 0) tracked.Remove(i);
}

#if defined(IMGSEEK_DECODER_ALLOCATION_GATE)
void SetDecoderAllocationFilter(DecoderAllocationFilter filter) {
  allocationFilter.store(filter, std::memory_order_relaxed);
}
#endif

}  // namespace imgseek

using imgseek::tracked;

extern "C" void* imgseek_decoder_malloc(size_t size) {
  if (!imgseek::Admitted(size)) return nullptr;
  // calloc, not malloc + memset: a large block comes zeroed from fresh pages without being
  // touched, so a claimed size that the data never fills costs no resident memory.
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (block == nullptr) tracked.exhausted = true;
  else imgseek::Track(block, size);
  return block;
}

extern "C" void* imgseek_decoder_realloc_sized(void* block, size_t oldSize, size_t newSize) {
  if (block == nullptr) return imgseek_decoder_malloc(newSize);
  const int i = tracked.open ? tracked.Find(block) : -1;
  if (i >= 0) oldSize = tracked.sizes[i];
  // A new zeroed block and a copy, so the grown tail is zero as well.
  if (!imgseek::Admitted(newSize)) return nullptr;
  void* grown = std::calloc(1, newSize == 0 ? 1 : newSize);
  if (grown == nullptr) {
    tracked.exhausted = true;
    return nullptr;
  }
  std::memcpy(grown, block, oldSize < newSize ? oldSize : newSize);
  std::free(block);
  if (i >= 0) {
    tracked.blocks[i] = grown;
    tracked.sizes[i] = newSize;
  } else {
    imgseek::Track(grown, newSize);
  }
  return grown;
}

extern "C" void imgseek_decoder_free(void* block) {
  if (block == nullptr) return;
  if (tracked.open) {
    const int i = tracked.Find(block);
    if (i >= 0) tracked.Remove(i);
  }
  std::free(block);
}
