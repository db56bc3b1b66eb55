// main.cpp -- the program: the command line, start-up in order, then the main loop until Esc, a signal or the end of the credits.
#include <allegro.h>

#include <cstdio>

#include "options.h"
#include "present.h"
#include "show.h"

#ifndef ISLAND_VERSION
#define ISLAND_VERSION "unknown"
#endif

int main(int argc, char **argv)
{
  char why[256];
  switch (parse_options(argc, argv, &options, why, sizeof why)) {
  case OPTIONS_HELP:
    fputs(usage_text, stdout);
    return 0;
  case OPTIONS_VERSION:
    puts("island " ISLAND_VERSION);
    return 0;
  case OPTIONS_BAD:
    fprintf(stderr, "%s\n", why);
    return EXIT_USAGE;
  }
  // Before any thread starts, so that every thread but this one keeps them blocked.
  block_stop_signals();
  start_show();
  unblock_stop_signals();
  while (main_loop_pass()) {
    if (options.fps != 0)
      wait_for_frame(options.fps);
  }
  return stop_signal != 0 ? 128 + stop_signal : 0;
}
END_OF_MAIN()
