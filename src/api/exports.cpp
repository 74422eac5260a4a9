// The three exported functions. Each is an exception firewall: arguments are checked, the
// flow runs inside a catch-all, and every failure leaves as a null result.
#include "imgseek.h"

#include "base/result_block.h"
#include "edges/canny_bmp.h"
#include "match/kernels/match_kernels.h"
#include "match/match_template.h"

extern "C" {

IMGSEEK_API char* IMGSEEK_CALL MatchTemplateBytes(const unsigned char* sourceData,
                                                  int32_t sourceLength,
                                                  const unsigned char* templateData,
                                                  int32_t templateLength, double threshold) {
  try {
    if (sourceData == nullptr || templateData == nullptr) return nullptr;
    if (sourceLength <= 0 || templateLength <= 0) return nullptr;
    return imgseek::MatchTemplate(sourceData, sourceLength, templateData, templateLength, threshold,
                                  imgseek::ActiveMatchKernels());
  } catch (...) {
    return nullptr;
  }
}

IMGSEEK_API unsigned char* IMGSEEK_CALL GetCannyBmp(const unsigned char* imageData,
                                                    int32_t imageLength, double threshold1,
                                                    double threshold2, int32_t* outLength) {
  try {
    // 0 goes out first, so that every null result leaves 0 there.
    if (outLength != nullptr) *outLength = 0;
    if (imageData == nullptr || imageLength <= 0) return nullptr;
    return imgseek::CannyBmp(imageData, imageLength, threshold1, threshold2, outLength);
  } catch (...) {
    if (outLength != nullptr) *outLength = 0;
    return nullptr;
  }
}

IMGSEEK_API void IMGSEEK_CALL FreeMemory(void* buffer) { imgseek::ReleaseResultBlock(buffer); }

}  // extern "C"
