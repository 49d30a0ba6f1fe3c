/* Preloaded into a game under measurement (LD_PRELOAD) by tools/measure_frames.sh:
 * every SDL_RenderPresent call appends its wall-clock time in nanoseconds
 * (CLOCK_REALTIME, so the script can set it against the moment it started the
 * program) as one line to the file named by MEASURE_PRESENT_LOG. One write per
 * frame costs a few microseconds, far below what is measured.
 * Built by the script: cc -O2 -shared -fPIC -o measure_present.so measure_present.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*PresentFn)(void *renderer);

static PresentFn realPresent;
static int logFile = -1;

void SDL_RenderPresent(void *renderer) {
  if (!realPresent) {
    realPresent = (PresentFn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
    const char *path = getenv("MEASURE_PRESENT_LOG");
    if (path) logFile = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (realPresent) realPresent(renderer);
  if (logFile >= 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    char line[32];
    const int length = snprintf(line, sizeof line, "%lld%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    if (write(logFile, line, (size_t)length) < 0) {
      close(logFile);
      logFile = -1;
    }
  }
}
