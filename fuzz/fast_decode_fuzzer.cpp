// The fast decoders against stb_image: for every input the guards pass, a fast decoder either
// leaves the file to stb_image or gives exactly its grey bytes, planes and alpha. The first
// byte's low bits pick the team size, so that row sharing is fuzzed too.
#include "fast_decode_difference.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x7FFFFFFF) return 0;
  const std::int32_t threads = 1 + (data[size - 1] & 3);
  const imgseek::fuzz::FastDecodeCheck check =
      imgseek::fuzz::CompareFastWithStb(data, static_cast<std::int32_t>(size), threads);
  imgseek::fuzz::Require(check.difference == nullptr, check.difference);
  return 0;
}
