// Result blocks: the only memory that crosses the interface. Allocated with the non-throwing
// array form and released only by FreeMemory.
#pragma once

#include <cstddef>

namespace imgseek {

// A new block of `size` bytes, or null when memory is exhausted.
unsigned char* AllocateResultBlock(std::size_t size) noexcept;

// Releases a block from AllocateResultBlock; null is ignored.
void ReleaseResultBlock(void* block) noexcept;

}  // namespace imgseek
