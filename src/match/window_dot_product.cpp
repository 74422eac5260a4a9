#include "api/probe.h"
#include "match/dot_product.h"

namespace imgseek {

DotProductKernel SelectDotProductKernel() {
  return Avx2Available() ? DotProductAvx2 : DotProductSse2;
}

}  // namespace imgseek
