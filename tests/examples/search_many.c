/* One screen grab, several icons: the grab is read once into a source, then every icon is
 * searched in one call. The grab comes from screen.bgra as in the example above (two
 * little-endian int32, width and height, then BGRA rows); the icons are PNG files. */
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
  const char* names[2] = {"samples/icon.png", "samples/button.png"};
  unsigned char* files[2];
  imgseek_image templates[2];
  long grabLength = 0;
  unsigned char* grab = ReadFile("screen.bgra", &grabLength);
  if (!grab || grabLength < 8) return 2;
  for (int i = 0; i < 2; ++i) {
    long length = 0;
    files[i] = ReadFile(names[i], &length);
    if (!files[i]) return 2;
    memset(&templates[i], 0, sizeof templates[i]);
    templates[i].data = files[i];
    templates[i].length = length;
    templates[i].format = IMGSEEK_ENCODED;
  }

  imgseek_image screen = {0};
  screen.data = grab + 8;
  screen.format = IMGSEEK_BGRA32;
  memcpy(&screen.width, grab, 4);
  memcpy(&screen.height, grab + 4, 4);

  imgseek_source* source = NULL;
  int32_t status = imgseek_source_open(&screen, NULL, &source);
  free(grab); /* the source keeps its own copy: the grab's buffer may go at once */
  if (status != IMGSEEK_OK) return 1;

  imgseek_search_options options;
  imgseek_search_options_init(&options);
  options.threshold = 0.9;
  imgseek_match* matches = NULL;
  int32_t counts[2];
  status = imgseek_source_search_many(source, templates, 2, &options, &matches, counts);
  printf("status %d: %s\n", status, imgseek_status_text(status));
  int32_t at = 0; /* template 0's hits first, then template 1's */
  for (int i = 0; i < 2 && (status == IMGSEEK_OK || status == IMGSEEK_NOT_FOUND); ++i) {
    printf("%s:", names[i]);
    for (int32_t k = 0; k < counts[i]; ++k, ++at)
      printf("%s%d,%d,%.4f", k ? "|" : " ", matches[at].x, matches[at].y, matches[at].score);
    printf("\n");
  }
  FreeMemory(matches);
  imgseek_source_close(source);
  for (int i = 0; i < 2; ++i) free(files[i]);
  return status == IMGSEEK_OK || status == IMGSEEK_NOT_FOUND ? 0 : 1;
}
