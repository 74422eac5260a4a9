/* Links against an import library of imgseek.dll (the mingw .dll.a or the MSVC-style .lib)
 * rather than loading it, through the public header compiled as C: the decorated names that
 * the header's stdcall declarations ask for must resolve to the DLL's plain exports.
 * Prints "N passed, N failed" and exits 1 on failure. */
#include <stdio.h>
#include <string.h>

#include "imgseek.h"

static int passed, failed;

static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAIL %s\n", what);
  }
}

int main(void) {
  /* A 2 x 2 binary PGM searched for itself: one placement, a perfect score. */
  static const unsigned char image[] = {'P', '5', ' ', '2', ' ', '2', ' ', '2', '5', '5', '\n',
                                        0, 200, 100, 255};
  int32_t length = 5;
  char* text = MatchTemplateBytes(image, (int32_t)sizeof image, image, (int32_t)sizeof image, 0.5);
  check(text != NULL && strcmp(text, "0,0,1.0000") == 0, "an image matches itself at 0,0");
  FreeMemory(text);
  check(MatchTemplateBytes(NULL, 1, image, 1, 0.5) == NULL, "a null source gives null");
  check(GetCannyBmp(image, 0, 1.0, 2.0, &length) == NULL && length == 0,
        "an empty image gives null and 0");
  FreeMemory(NULL);
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
