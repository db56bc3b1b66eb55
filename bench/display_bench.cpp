// display_bench.cpp -- frames per second of the real show on a real display, beside a bare loop
// that only presents a 320 x 240 picture on the screen, on the same display in the same process.
//
// Start-up is the program's own, in its order; then rounds alternate between passes of
// the real main loop and the bare copy, each for the same time, so that a load that
// comes and goes on the machine weighs on both alike. Every pass draws one frame. The
// second half repeats the rounds with the crowd the show has by its credits.
// At scale 1 (the default) the mode is the library's own 320 x 240 one; at a larger scale,
// a window of that many times the picture, where both loops present it enlarged.
// Usage: display_bench [seconds per phase, default 2] [rounds, default 5] [scale, default 1]
#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "actors.h"
#include "credits.h"
#include "options.h"
#include "present.h"
#include "show.h"
#include "sound.h"
#include "terrain.h"
#include "trace.h"
#include "world.h"

typedef std::chrono::steady_clock CLOCK;

static double seconds_since(CLOCK::time_point start)
{
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// The program's own start-up, from the data folder.
static void start_in_data()
{
  if (chdir(ISLAND_DATA_DIR) != 0)
    abort();
  start_show();
}

// Waits until the X server has carried out every request made so far: the library
// does not wait for it, so without this one phase's drawing would be paid for by the next.
static void finish_drawing()
{
  if (system_driver == NULL || system_driver->id != SYSTEM_XWINDOWS)
    return;
  XLOCK();
  XSync(_xwin.display, False);
  XUNLOCK();
}

struct RATE {
  long frames;
  double seconds;
};

static RATE show_for(double seconds)
{
  RATE rate = {0, 0};
  CLOCK::time_point start = CLOCK::now();
  while (rate.seconds < seconds) {
    if (!main_loop_pass())
      exit(0);
    rate.frames++;
    rate.seconds = seconds_since(start);
  }
  finish_drawing();
  rate.seconds = seconds_since(start);
  return rate;
}

static RATE bare_for(BITMAP *picture, double seconds)
{
  RATE rate = {0, 0};
  CLOCK::time_point start = CLOCK::now();
  while (rate.seconds < seconds) {
    present(picture);
    rate.frames++;
    rate.seconds = seconds_since(start);
  }
  finish_drawing();
  rate.seconds = seconds_since(start);
  return rate;
}

static void measure(const char *what, BITMAP *picture, double seconds, int rounds)
{
  RATE show = {0, 0}, bare = {0, 0};
  for (int round = 0; round < rounds; round++) {
    RATE s = show_for(seconds);
    RATE b = bare_for(picture, seconds);
    show.frames += s.frames;
    show.seconds += s.seconds;
    bare.frames += b.frames;
    bare.seconds += b.seconds;
  }
  double show_fps = show.frames / show.seconds, bare_fps = bare.frames / bare.seconds;
  fprintf(stderr, "%-34s %6d actors  show %8.0f fps  bare present %8.0f fps  show/bare %.3f  frame %6.1f us vs %6.1f us\n",
          what, count_actors(), show_fps, bare_fps, show_fps / bare_fps, 1e6 / show_fps, 1e6 / bare_fps);
}

int main(int argc, char **argv)
{
  double seconds = argc > 1 ? atof(argv[1]) : 2.0;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  options.scale = argc > 3 ? atoi(argv[3]) : 1;
  if (options.scale > 1)
    options.video = VIDEO_WINDOW;
  // The trace is the program's, not ours: it goes (through the program's own trace
  // buffer and writer) to /dev/null; the figures go to stderr.
  if (freopen("/dev/null", "w", stdout) == NULL)
    return 1;
  start_in_data();
  finish_drawing();
  BITMAP *picture = create_bitmap(320, 240);
  blit(buffer, picture, 0, 0, 0, 0, 320, 240);
  measure("the show from its start", picture, seconds, rounds);
  grow_crowd(600);
  tick_counter = 0;
  measure("with the crowd of the credits", picture, seconds, rounds);
  fprintf(stderr, "show clock at tick %d\n", (int)show_tick);
  return 0;
}
END_OF_MAIN()
