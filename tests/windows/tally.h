// The Windows client's count of passed and failed checks; one line per failure.
#pragma once

#include <cstdio>
#include <string>

class Tally {
 public:
  bool Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed_;
    } else {
      ++failed_;
      std::printf("FAIL %s\n", what.c_str());
      std::fflush(stdout);
    }
    return ok;
  }
  int Finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 ? 0 : 1;
  }

 private:
  int passed_ = 0, failed_ = 0;
};
