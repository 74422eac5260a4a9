/* A screen grab held as BGRA pixels, searched directly for an icon file: no encoding, no
 * decoding of the screen. Here the grab comes from screen.bgra (two little-endian int32, width
 * and height, then the rows); a real program takes the buffer its capture call returns. */
#include <imgseek.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* ReadFile(const char* path, long* length) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *length = ftell(f);
  rewind(f);
  unsigned char* data = malloc(*length);
  if (data && fread(data, 1, *length, f) != (size_t)*length) {
    free(data);
    data = NULL;
  }
  fclose(f);
  return data;
}

int main(void) {
  long grabLength = 0, iconLength = 0;
  unsigned char* grab = ReadFile("screen.bgra", &grabLength);
  unsigned char* icon = ReadFile("samples/icon.png", &iconLength);
  if (!grab || !icon || grabLength < 8) return 2;
  int32_t width, height;
  memcpy(&width, grab, 4);
  memcpy(&height, grab + 4, 4);

  imgseek_image screen = {0};
  screen.data = grab + 8;
  screen.format = IMGSEEK_BGRA32;
  screen.width = width;
  screen.height = height;
  screen.stride = 4 * width; /* bytes from one row to the next */

  imgseek_image templ = {0};
  templ.data = icon;
  templ.length = iconLength;
  templ.format = IMGSEEK_ENCODED; /* a PNG file, as it is */

  imgseek_search_options options;
  imgseek_search_options_init(&options);
  options.threshold = 0.9;
  options.max_results = 10;

  imgseek_match* matches = NULL;
  int32_t count = 0;
  imgseek_search_info info = {sizeof info};
  int32_t status = imgseek_search(&screen, &templ, &options, &matches, &count, &info);
  printf("status %d: %s\n", status, imgseek_status_text(status));
  if (status == IMGSEEK_OK) {
    for (int32_t i = 0; i < count; ++i)
      printf("%s%d,%d,%.4f", i ? "|" : "", matches[i].x, matches[i].y, matches[i].score);
    printf("\n");
  } else if (status == IMGSEEK_NOT_FOUND) {
    printf("best %.4f at %d,%d\n", info.best_score, info.best_x, info.best_y);
  } else if (info.reason[0]) {
    printf("reason: %s\n", info.reason);
  }
  FreeMemory(matches); /* the library's block goes back to the library; NULL is fine */
  free(grab);
  free(icon);
  return status == IMGSEEK_OK || status == IMGSEEK_NOT_FOUND ? 0 : 1;
}
