// show_trace.cpp -- the whole show's trace for a fixed seed, headless: the same bytes on every
// run, for comparing two builds of the program. Ticks are fed one a pass, as on a machine
// that draws a frame per tick, until the credits end the program.
// Usage: show_trace [SEED [DATA_FOLDER]]   (default seed 1, the working directory's data)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "headless.h"

int main(int argc, char **argv)
{
  unsigned seed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1;
  if (argc > 2 && chdir(argv[2]) != 0) {
    perror(argv[2]);
    return 2;
  }
  start_headless();
  load_island(seed);
  // The last credits page ends the program with status 0; only Esc would stop the loop.
  while (drive_one_tick()) {
  }
  return 1;
}
