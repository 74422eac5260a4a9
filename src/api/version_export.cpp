// The run-time version and the status texts.
#include "api/last_reason.h"
#include "imgseek.h"

extern "C" {

// The macro is expanded when the library is built, so a program compiled against another header
// can compare its own value with this one.
IMGSEEK_API uint32_t IMGSEEK_CALL imgseek_version(void) { return IMGSEEK_VERSION_NUMBER; }

IMGSEEK_API const char* IMGSEEK_CALL imgseek_version_string(void) { return IMGSEEK_VERSION_STRING; }

// Each branch returns a string literal, so the pointer stays valid as long as the library is
// loaded and the caller must not free it. The parameter is a plain integer, so a value outside the
// list is possible; it gets the default text and never null.
IMGSEEK_API const char* IMGSEEK_CALL imgseek_status_text(int32_t status) {
  switch (status) {
    case IMGSEEK_OK: return "The call succeeded.";
    case IMGSEEK_NOT_FOUND: return "The search ran, but no placement reached the threshold.";
    case IMGSEEK_INVALID_ARGUMENT:
      return "An argument is invalid: a null pointer, a bad length, size, stride or format, or an "
             "option out of range.";
    case IMGSEEK_SOURCE_UNDECODABLE:
      return "The source image (or the edge map's image) could not be decoded.";
    case IMGSEEK_TEMPLATE_UNDECODABLE: return "The template image could not be decoded.";
    case IMGSEEK_SOURCE_TOO_LARGE:
      return "The source image (or the edge map's image) has more pixels than the ceiling or the "
             "pixel budget.";
    case IMGSEEK_TEMPLATE_TOO_LARGE:
      return "The template image has more pixels than the ceiling or the pixel budget.";
    case IMGSEEK_TEMPLATE_LARGER:
      return "The template is wider or taller than the source or its search region.";
    case IMGSEEK_OUT_OF_MEMORY: return "Memory ran out.";
    case IMGSEEK_SCREEN_UNAVAILABLE:
      return "The screen cannot be captured: no display, a session that cannot be captured, or the "
             "capture refused.";
    default: return "Unknown status.";
  }
}

// Hands on the pointer from LastReason unchanged, so how long the text stays valid is decided
// there.
IMGSEEK_API const char* IMGSEEK_CALL imgseek_last_reason(void) { return imgseek::LastReason(); }

}  // extern "C"
