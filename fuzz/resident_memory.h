// The growth of a process's peak resident set over one call, for fuzz targets that bound what a
// small input may cost. Linux only: the peak is reset through /proc/self/clear_refs and read as
// VmHWM; elsewhere (or where the reset is refused) nothing is measured.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace imgseek::fuzz {

class ResidentPeak {
 public:
  // Resets the peak to the current resident set.
  ResidentPeak() {
#if defined(__linux__)
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
      measured_ = std::fputs("5", clear) >= 0;
      measured_ = std::fclose(clear) == 0 && measured_;
    }
    if (measured_) start_ = PeakKb();
    measured_ = measured_ && start_ > 0;
#endif
  }

  bool Measured() const { return measured_; }

  // The peak's growth since the reset, in kB (0 when not measured).
  long GrowthKb() const { return measured_ ? PeakKb() - start_ : 0; }

 private:
  static long PeakKb() {
    long kb = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
      std::fclose(status);
    }
    return kb;
  }

  bool measured_ = false;
  long start_ = 0;
};

}  // namespace imgseek::fuzz
