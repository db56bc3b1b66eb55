// show_frames.cpp -- the real show run headless from a fixed seed, a stretch of it saved as
// numbered BMP frames: the source of the README's moving preview, the same on every run.
//
// usage: show_frames OUT_DIR SEED FIRST_TICK LAST_TICK STEP    (run from the data folder)
// Writes OUT_DIR/frame-00000.bmp, ... : the picture after ticks FIRST_TICK, FIRST_TICK + STEP,
// ... up to LAST_TICK. Every pass takes one tick, as the program's passes do on a machine
// that keeps up with its clock.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "headless.h"

int main(int argc, char **argv)
{
  if (argc != 6) {
    fprintf(stderr, "usage: show_frames OUT_DIR SEED FIRST_TICK LAST_TICK STEP\n");
    return 2;
  }
  const char *out = argv[1];
  unsigned seed = (unsigned)strtoul(argv[2], NULL, 10);
  int first = atoi(argv[3]), last = atoi(argv[4]), step = atoi(argv[5]);
  if (first < 0 || last < first || step < 1) {
    fprintf(stderr, "show_frames: want 0 <= FIRST_TICK <= LAST_TICK and STEP >= 1\n");
    return 2;
  }
  // The trace is not wanted here; the show writes it all the same.
  if (freopen("/dev/null", "w", stdout) == NULL)
    return 2;
  // start_show's order, with the seed in place of the time and no clock or sound.
  start_headless();
  load_island(seed);

  int written = 0;
  for (int tick = 1; tick <= last; tick++) {
    drive_one_tick();
    if (tick >= first && (tick - first) % step == 0) {
      char name[4096];
      snprintf(name, sizeof name, "%s/frame-%05d.bmp", out, written++);
      if (save_bitmap(name, screen, NULL) != 0) {
        fprintf(stderr, "show_frames: %s: cannot write\n", name);
        return 1;
      }
    }
  }
  return 0;
}
