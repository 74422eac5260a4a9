// MatchTemplateBytes on fuzzed images. Input: 1 byte threshold, 2 bytes (little-endian) source
// length, then the source file and the template file.
#include <cstring>

#include "decode/decode_gray.h"
#include "fuzz_input.h"
#include "imgseek.h"

namespace {

// A scan costs about (W - w + 1) x (H - h + 1) x w x h multiply-adds; beyond 2^28 (a fraction of
// a second) the fuzzer would report slowness that is the algorithm's, not a fault.
constexpr double kMaxScanWork = 268435456.0;

bool AffordableScan(const unsigned char* source, std::int32_t sourceLength,
                    const unsigned char* templ, std::int32_t templateLength) {
  const imgseek::Image s = imgseek::DecodeGray(source, sourceLength);
  const imgseek::Image t = imgseek::DecodeGray(templ, templateLength);
  if (!s || !t) return true;  // fails fast in the export too
  if (t.width() > s.width() || t.height() > s.height()) return true;
  const double placements = (s.width() - t.width() + 1.0) * (s.height() - t.height() + 1.0);
  return placements * t.width() * t.height() <= kMaxScanWork &&
         17.0 * s.width() * s.height() <= 1e9;
}

bool IsMatchListCharacter(char c) {
  return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-' || c == '|';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using imgseek::fuzz::Require;
  imgseek::fuzz::FuzzInput in{data, size};
  const double threshold = imgseek::fuzz::CorrelationThreshold(in.Byte());
  const std::size_t split = in.Uint16();
  const std::size_t sourceLength = split < in.size ? split : in.size;
  const unsigned char* source = in.data;
  const unsigned char* templ = in.data + sourceLength;
  const auto sourceBytes = static_cast<std::int32_t>(sourceLength);
  const auto templateBytes = static_cast<std::int32_t>(in.size - sourceLength);
  if (sourceBytes > 0 && templateBytes > 0 &&
      !AffordableScan(source, sourceBytes, templ, templateBytes))
    return 0;

  char* text = MatchTemplateBytes(source, sourceBytes, templ, templateBytes, threshold);
  if (text == nullptr) return 0;
  const std::size_t n = std::strlen(text);
  Require(n > 0);
  for (std::size_t i = 0; i < n; ++i) Require(IsMatchListCharacter(text[i]));
  FreeMemory(text);
  return 0;
}
