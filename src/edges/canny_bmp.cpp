#include "edges/canny_bmp.h"

namespace imgseek {

unsigned char* CannyBmp(const unsigned char*, std::int32_t, double, double, std::int32_t*) {
  return nullptr;
}

}  // namespace imgseek
