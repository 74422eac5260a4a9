/* A user's program in plain C against the installed header and library: finds a crop of a
 * small PGM picture and takes its edge map, releasing both results through FreeMemory, and reads
 * the reasons of a table of argument mistakes. */
#include <imgseek.h>

#include <stdio.h>
#include <string.h>

enum { kWidth = 16, kHeight = 12, kCropX = 5, kCropY = 3, kCropW = 6, kCropH = 4 };

/* A binary PGM file of the w x h block at (left, top) of a textured picture. */
static int32_t MakePgm(unsigned char* out, int left, int top, int w, int h) {
  int32_t n = (int32_t)sprintf((char*)out, "P5\n%d %d\n255\n", w, h);
  for (int y = top; y < top + h; ++y) {
    for (int x = left; x < left + w; ++x)
      out[n++] = (unsigned char)((x * 37 + y * 101 + x * y * 13) % 251);
  }
  return n;
}

/* A call with one mistake, its status and its reason, in info and from imgseek_last_reason. */
struct Mistake {
  const char* what;
  int32_t width, stride, regionWidth;
  double scale;
  int32_t status;
  const char* reason;
};

static const struct Mistake kMistakes[] = {
    {"short stride", 4, 12, 0, 1.0, IMGSEEK_INVALID_ARGUMENT,
     "source stride 12 is shorter than a row of 4 RGBA or BGRA pixels (16 bytes)"},
    {"scale", 16, 0, 0, 0.05, IMGSEEK_INVALID_ARGUMENT, "scale 0.05 is outside [0.1, 10]"},
    {"region", 16, 0, 3, 1.0, IMGSEEK_TEMPLATE_LARGER,
     "region 0,0 3 x 12 is smaller than the template (6 x 4)"},
};

static int CheckReasons(const unsigned char* crop, int32_t cropLength) {
  static unsigned char pixels[kWidth * kHeight * 4];
  int failed = 0;
  for (size_t i = 0; i < sizeof kMistakes / sizeof kMistakes[0]; ++i) {
    const struct Mistake* m = &kMistakes[i];
    imgseek_image source = {pixels, 0, IMGSEEK_BGRA32, m->width, kHeight, m->stride};
    imgseek_image templ = {crop, cropLength, IMGSEEK_ENCODED, 0, 0, 0};
    imgseek_search_options options;
    imgseek_search_options_init(&options);
    double scale = m->scale;
    if (scale != 1.0) options.scales = &scale, options.scale_count = 1;
    options.region_width = m->regionWidth, options.region_height = kHeight;
    imgseek_match* matches = NULL;
    int32_t count = 0;
    imgseek_search_info info;
    memset(&info, 0, sizeof info);
    info.size = sizeof info;
    const int32_t status = imgseek_search(&source, &templ, &options, &matches, &count, &info);
    if (status != m->status || strcmp(info.reason, m->reason) != 0 ||
        strcmp(imgseek_last_reason(), m->reason) != 0) {
      fprintf(stderr, "consumer: %s: status %d, reason '%s'\n", m->what, (int)status, info.reason);
      failed = 1;
    }
  }
  return failed;
}

int main(void) {
  unsigned char source[512], crop[128];
  const int32_t sourceLength = MakePgm(source, 0, 0, kWidth, kHeight);
  const int32_t cropLength = MakePgm(crop, kCropX, kCropY, kCropW, kCropH);

  printf("imgseek %s (%d.%d.%d)\n", IMGSEEK_VERSION_STRING, IMGSEEK_VERSION_MAJOR,
         IMGSEEK_VERSION_MINOR, IMGSEEK_VERSION_PATCH);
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
  if (CheckReasons(crop, cropLength)) return 1;
  printf("reasons: %d mistakes explained\n", (int)(sizeof kMistakes / sizeof kMistakes[0]));
  return 0;
}
