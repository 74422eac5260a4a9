/* Links against an import library of imgseek.dll (the mingw .dll.a or the MSVC-style .lib)
 * rather than loading it, through the public header compiled as C: on 32-bit x86 the decorated
 * names that the header's stdcall declarations ask for must resolve to the DLL's plain exports;
 * on x64 the plain names must.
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
  static const unsigned char image[] = {'P', '5', ' ',  '2', ' ', '2', ' ', '2',
                                        '5', '5', '\n', 0,   200, 100, 255};
  int32_t length = 5;
  char* text = MatchTemplateBytes(image, (int32_t)sizeof image, image, (int32_t)sizeof image, 0.5);
  check(text != NULL && strcmp(text, "0,0,1.0000") == 0, "an image matches itself at 0,0");
  FreeMemory(text);
  check(MatchTemplateBytes(NULL, 1, image, 1, 0.5) == NULL, "a null source gives null");
  check(GetCannyBmp(image, 0, 1.0, 2.0, &length) == NULL && length == 0,
        "an empty image gives null and 0");
  FreeMemory(NULL);

  /* The 1.1 functions through the same import library: the 2 x 2 pixels as a grey buffer. */
  {
    imgseek_image gray;
    imgseek_search_options search_options;
    imgseek_edge_options edge_options;
    imgseek_match* matches = NULL;
    int32_t count = 0, width = 0, height = 0;
    uint8_t* pixels = NULL;
    memset(&gray, 0, sizeof gray);
    gray.data = image + 11;
    gray.format = IMGSEEK_GRAY8;
    gray.width = gray.height = 2;
    check(imgseek_version() == IMGSEEK_VERSION_NUMBER, "imgseek_version is the header's");
    check(strcmp(imgseek_version_string(), IMGSEEK_VERSION_STRING) == 0,
          "imgseek_version_string is the header's");
    check(imgseek_status_text(IMGSEEK_NOT_FOUND) != NULL, "imgseek_status_text has a sentence");
    imgseek_search_options_init(&search_options);
    search_options.threshold = 0.5;
    check(imgseek_search(&gray, &gray, &search_options, &matches, &count, NULL) == IMGSEEK_OK &&
              count == 1 && matches[0].x == 0 && matches[0].y == 0,
          "the grey buffer matches itself at 0,0");
    FreeMemory(matches);
    imgseek_edge_options_init(&edge_options);
    check(imgseek_edges(&gray, &edge_options, &pixels, &width, &height) == IMGSEEK_OK &&
              width == 2 && height == 2,
          "the grey buffer's edge map is 2 x 2");
    FreeMemory(pixels);
    {
      /* A prepared source through the same import library: one search, then two templates at once.
       */
      imgseek_source* source = NULL;
      imgseek_image templates[2];
      int32_t counts[2] = {9, 9};
      check(imgseek_source_open(&gray, NULL, &source) == IMGSEEK_OK && source != NULL,
            "a source opens");
      check(imgseek_source_search(source, &gray, &search_options, &matches, &count, NULL) ==
                    IMGSEEK_OK &&
                count == 1 && matches[0].x == 0 && matches[0].y == 0,
            "the source matches its own pixels at 0,0");
      FreeMemory(matches);
      templates[0] = gray;
      templates[1] = gray;
      check(imgseek_source_search_many(source, templates, 2, &search_options, &matches, counts) ==
                    IMGSEEK_OK &&
                counts[0] == 1 && counts[1] == 1 && matches[1].x == 0,
            "two templates answer one hit each");
      FreeMemory(matches);
      imgseek_source_close(source);
      imgseek_source_close(NULL);
    }
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
