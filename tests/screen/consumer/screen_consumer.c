/* Opens the screen where there is no display (the consumer test unsets DISPLAY): the status and
 * the reason come back through the installed header and library, compiled as C. */
#include <stdio.h>
#include <string.h>

#include <imgseek_screen.h>

int main(void) {
  imgseek_screen* screen = NULL;
  int32_t status = imgseek_screen_open(NULL, &screen);
  printf("status %d: %s\nreason: %s\n", status, imgseek_status_text(status),
         imgseek_screen_last_reason());
  const int ok = status == IMGSEEK_SCREEN_UNAVAILABLE && screen == NULL &&
                 strlen(imgseek_screen_last_reason()) > 0;
  imgseek_screen_close(screen);
  return ok ? 0 : 1;
}
