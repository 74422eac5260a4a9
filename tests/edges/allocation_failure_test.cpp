// Working storage that cannot be had, at every allocation of a call in turn (the image copy, the
// result block, the class map, per-thread rows, the trace stacks inside the parallel region):
// each gives a null result with 0 at outLength, and nothing escapes the export. This binary
// replaces the global operator new, so it runs on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"

namespace {

std::atomic<bool> armed{false};
std::atomic<long> countdown{0};  // allocations still granted while armed

void* Allocate(std::size_t size) {
  if (armed.load() && countdown.fetch_sub(1) <= 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace imgseek::test {
namespace {

TEST(GetCannyBmp, EveryAllocationThatFailsGivesNull) {
  const int w = 700, h = 600;  // large enough for several stripes, each with its own stack
  std::vector<std::uint8_t> gray = TexturedGray(w, h, 4);
  const Bytes image = EncodePng(gray, w, h, 1);
  const CannyResult expected = Canny(image, 10, 30);
  ASSERT_FALSE(expected.null);
  bool succeeded = false;
  long failures = 0;
  for (long granted = 0; granted < 1000 && !succeeded; ++granted) {
    SCOPED_TRACE(granted);
    std::int32_t length = 12345;
    countdown = granted;
    armed = true;
    unsigned char* file =
        GetCannyBmp(image.data(), static_cast<int32_t>(image.size()), 10, 30, &length);
    armed = false;
    if (file == nullptr) {
      EXPECT_EQ(0, length);
      ++failures;
      continue;
    }
    succeeded = true;
    EXPECT_EQ(expected.file, std::vector<unsigned char>(file, file + length));
    FreeMemory(file);
  }
  EXPECT_TRUE(succeeded);
  // The image copy, the block, the class map, scratch rows, zero rows, a stack per stripe.
  EXPECT_GE(failures, 8);
  std::printf("%ld allocations failed in turn\n", failures);
}

}  // namespace
}  // namespace imgseek::test
