// headless.cpp -- the show without a display: the one start for tests, benchmarks and headless tools.
#include "headless.h"

#include <allegro.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "credits.h"
#include "show.h"
#include "terrain.h"

// Starts Allegro without a system driver and puts the show into a known state, with load_island
// calling reset_headless and that calling start_headless, so a caller can begin with whichever of
// the three it needs.
void start_headless()
{
  static bool started = false;
  if (started)
    return;
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(16);
  screen = create_bitmap(FRAME_WIDTH, FRAME_HEIGHT);
  buffer = create_bitmap(FRAME_WIDTH, FRAME_HEIGHT);
  started = true;
}

void reset_headless()
{
  start_headless();
  reset_show();
  clear_keybuf();
  memset((void *)key, 0, KEY_MAX);
}

void load_island(unsigned seed)
{
  reset_headless();
  srand(seed);
  load_sprites();
  load_world();
  clear_to_color(buffer, 0);
  draw_terrain();
  set_credits_page(1);
}

int drive_one_tick()
{
  tick_counter = 1;
  return main_loop_pass();
}

int count_actors()
{
  int count = 0;
  for_each_actor([&](ACTOR *) { count++; });
  return count;
}

QUIET_OUTPUT::QUIET_OUTPUT()
{
  // Text still buffered goes to the real output before descriptor 1 is redirected.
  fflush(stdout);
  saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
}

QUIET_OUTPUT::~QUIET_OUTPUT()
{
  // Flushed while descriptor 1 is still the null device, so muted text cannot surface later.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
}
