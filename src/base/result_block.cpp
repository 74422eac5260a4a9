/*
 * Blocks come from non-throwing new[] with their bytes uninitialised, and go back through the
 * matching delete[].
 */
#include "base/result_block.h"

#include <new>

namespace imgseek {

unsigned char* AllocateResultBlock(std::size_t size) noexcept {
  return new (std::nothrow) unsigned char[size];
}

void ReleaseResultBlock(void* block) noexcept { delete[] static_cast<unsigned char*>(block); }

}  // namespace imgseek
