// DecodeGray alone, the shortest road from fuzzed bytes to the decoder. Input: the image file.
// Besides the pixels' checks, an input under 1 kB must decode (or be refused) within a memory
// budget: a file's cost follows its bytes, not what its header claims.
#include "decode/decode_gray.h"
#include "fuzz_input.h"
#include "resident_memory.h"

namespace {

// The decoder's own bound is 64 MB for any file under 1 kB; sanitizer builds add their shadow
// (an eighth) and allocator slack, so the alarm stands well above it and far below what the
// claims of such a file once cost (1.3 GB for a 35-byte GIF, 400 MB for a 141-byte JPEG).
constexpr std::size_t kSmallInput = 1024;
constexpr long kSmallInputBudgetKb = 192 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x7FFFFFFF) return 0;
  const imgseek::fuzz::ResidentPeak peak;
  const imgseek::Image image = imgseek::DecodeGray(data, static_cast<std::int32_t>(size));
  if (size < kSmallInput && peak.Measured() && peak.GrowthKb() > kSmallInputBudgetKb) {
    // The peak is the whole process's: the fuzzer's own bookkeeping or the sanitizer's
    // allocator can grow it during a call. A decode that really costs too much does so again.
    const imgseek::fuzz::ResidentPeak again;
    const imgseek::Image second = imgseek::DecodeGray(data, static_cast<std::int32_t>(size));
    imgseek::fuzz::Require(!again.Measured() || again.GrowthKb() <= kSmallInputBudgetKb,
                           "an input under 1 kB decodes within its budget");
  }
  if (!image) return 0;
  // An image whose header gives it no pixels is refused, never handed on empty.
  imgseek::fuzz::Require(image.width() > 0 && image.height() > 0, "a decoded image has pixels");
  // Touch every pixel, so that a buffer shorter than claimed is caught.
  unsigned sum = 0;
  const std::size_t pixels = image.size();
  for (std::size_t i = 0; i < pixels; ++i) sum += image.data()[i];
  imgseek::fuzz::Require(sum <= 255 * pixels);
  return 0;
}
