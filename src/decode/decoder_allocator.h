/* The decoder's allocator: stb_image's STBI_MALLOC, STBI_REALLOC_SIZED and STBI_FREE.
 * Every block is zeroed, so a decoder path that leaves pixels unwritten yields zeros rather
 * than stale heap bytes; a single request above MaxDecoderBlock is refused. While a
 * DecoderAllocationScope is open on the thread, the blocks are tracked so that the scope can
 * release whatever a failing decode forgot. Included by the C unit that compiles stb_image. */
#ifndef IMGSEEK_DECODE_DECODER_ALLOCATOR_H
#define IMGSEEK_DECODE_DECODER_ALLOCATOR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* imgseek_decoder_malloc(size_t size);
void* imgseek_decoder_realloc_sized(void* block, size_t oldSize, size_t newSize);
void imgseek_decoder_free(void* block);

/* Defined in the decoder's unit: forgets the decoder's last failure reason on this thread, and
 * asks the decoder of one format (ImageFormat's order) why its size query refuses the data
 * (null when it does not). */
void imgseek_decoder_clear_failure_reason(void);
const char* imgseek_decoder_info_reason(const unsigned char* data, int length, int format);

#ifdef __cplusplus
}  // extern "C"

namespace imgseek {

// Opens allocation tracking on this thread for one decode. Blocks still live when the scope
// closes are released, except the ones handed over with Keep.
class DecoderAllocationScope {
 public:
  DecoderAllocationScope();
  ~DecoderAllocationScope();
  DecoderAllocationScope(const DecoderAllocationScope&) = delete;
  DecoderAllocationScope& operator=(const DecoderAllocationScope&) = delete;

  // The block leaves the scope's care; the caller releases it with free.
  static void Keep(void* block);

  // True when, since the scope opened, a block was refused because memory ran out (rather than
  // because a request passed the decoder's ceiling, which only a corrupt file makes).
  static bool Exhausted();
};

#if defined(IMGSEEK_DECODER_ALLOCATION_GATE)
// Only in the test build of this unit (the shipped one has no such hook): asked before every
// decoder allocation; false makes the allocation fail. Null (the default) admits every request.
using DecoderAllocationFilter = bool (*)(size_t size);
void SetDecoderAllocationFilter(DecoderAllocationFilter filter);
#endif

}  // namespace imgseek
#endif

#endif
