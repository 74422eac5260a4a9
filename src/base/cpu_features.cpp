#include "base/cpu_features.h"

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace imgseek {
#if defined(__i386__) || defined(__x86_64__)
namespace {

constexpr std::uint32_t kEflagsId = 1u << 21;

bool CpuidSupported() {
#if defined(__i386__)
  // The ID flag can be toggled only where CPUID exists.
  std::uint32_t before, after;
  __asm__ volatile(
      "pushfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %2, %0\n\t"
      "pushl %0\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "popfl\n\t"
      : "=&r"(after), "=&r"(before)
      : "i"(kEflagsId)
      : "cc");
  return ((before ^ after) & kEflagsId) != 0;
#elif defined(__x86_64__)
  std::uint64_t before, after;
  __asm__ volatile(
      "pushfq\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq %2, %0\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "popfq\n\t"
      : "=&r"(after), "=&r"(before)
      : "i"(kEflagsId)
      : "cc");
  return ((before ^ after) & kEflagsId) != 0;
#endif
}

// The register state the operating system saves (XCR0); needs OSXSAVE.
unsigned SavedStateLow() {
  unsigned xcr0Low, xcr0High;
  __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  return xcr0Low;
}

}  // namespace
#endif

bool ProbeAvx2() {
#if defined(__i386__) || defined(__x86_64__)
  if (!CpuidSupported()) return false;
  unsigned eax, ebx, ecx, edx;
  __cpuid(0, eax, ebx, ecx, edx);
  const unsigned highestLeaf = eax;
  if (highestLeaf == 0) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & (1u << 27)) == 0) return false;  // OSXSAVE
  if ((ecx & (1u << 28)) == 0) return false;  // AVX, which AVX2 builds on
  if (highestLeaf <= 6) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & (1u << 5)) == 0) return false;  // AVX2
  // The OS must save the XMM and YMM state, else the first 256-bit instruction faults.
  return (SavedStateLow() & 6u) == 6u;
#else
  return false;
#endif
}

bool ProbeAvx512() {
#if defined(__i386__) || defined(__x86_64__)
  if (!ProbeAvx2()) return false;
  unsigned eax, ebx, ecx, edx;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  if ((ebx & (1u << 16)) == 0) return false;  // AVX-512 F
  if ((ebx & (1u << 30)) == 0) return false;  // AVX-512 BW: the 16-bit multiply-add
  return (SavedStateLow() & 0xe6u) == 0xe6u;
#else
  return false;
#endif
}

bool ProbeAvx512Vnni() {
#if defined(__i386__) || defined(__x86_64__)
  if (!ProbeAvx512()) return false;
  unsigned eax, ebx, ecx, edx;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ecx & (1u << 11)) != 0;  // AVX-512 VNNI: the byte dot products
#else
  return false;
#endif
}

bool HasAvx512() {
  static const bool available = ProbeAvx512();
  return available;
}

bool HasAvx512Vnni() {
  static const bool available = ProbeAvx512Vnni();
  return available;
}

bool HasAvx2() {
  // A function-local static is initialised once, and concurrent first callers wait for it.
  static const bool available = ProbeAvx2();
  return available;
}

}  // namespace imgseek
