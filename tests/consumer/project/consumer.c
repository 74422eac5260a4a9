/* A user's program in plain C against the installed header and library: finds a crop of a
 * small PGM picture and takes its edge map, releasing both results through FreeMemory. */
#include <imgseek.h>

#include <stdio.h>
#include <string.h>

enum { kWidth = 16, kHeight = 12, kCropX = 5, kCropY = 3, kCropW = 6, kCropH = 4 };

/* A binary PGM file of the w x h block at (left, top) of a textured picture. */
static int32_t MakePgm(unsigned char* out, int left, int top, int w, int h) {
  int32_t n = (int32_t)sprintf((char*)out, "P5\n%d %d\n255\n", w, h);
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x) out[n++] = (unsigned char)((x * 37 + y * 101 + x * y * 13) % 251);
  }
  return n;
}

int main(void) {
  unsigned char source[512], crop[128];
  const int32_t sourceLength = MakePgm(source, 0, 0, kWidth, kHeight);
  const int32_t cropLength = MakePgm(crop, kCropX, kCropY, kCropW, kCropH);

  printf("imgseek %s (%d.%d.%d)\n", IMGSEEK_VERSION_STRING, IMGSEEK_VERSION_MAJOR, IMGSEEK_VERSION_MINOR,
         IMGSEEK_VERSION_PATCH);
  char* matches = MatchTemplateBytes(source, sourceLength, crop, cropLength, 0.99);
  if (matches == NULL) {
    fprintf(stderr, "consumer: no match\n");
    return 1;
  }
  printf("matches: %s\n", matches);
  const int found = strncmp(matches, "5,3,1.0000", 10) == 0;
  FreeMemory(matches);
  if (!found) return 1;

  int32_t length = 0;
  unsigned char* bmp = GetCannyBmp(source, sourceLength, 50.0, 150.0, &length);
  if (bmp == NULL || length != 1078 + kWidth * kHeight || bmp[0] != 'B' || bmp[1] != 'M') {
    fprintf(stderr, "consumer: unexpected edge map (%d bytes)\n", (int)length);
    FreeMemory(bmp);
    return 1;
  }
  printf("edge map: %d bytes\n", (int)length);
  FreeMemory(bmp);
  return 0;
}
