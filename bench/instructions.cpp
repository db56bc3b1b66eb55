// instructions.cpp -- the work of a frame, of its floor and of a world update in instructions,
// for callgrind (bench/callgrind.sh): unlike a clock, the count does not care what else the
// machine is doing. Each case runs in a function of its own, called once, so that the
// function's inclusive count divided by the repeats is the cost of one.
#include <cstdio>

#include "actors.h"
#include "record.h"
#include "terrain.h"
#include "world.h"

enum { REPEATS = 50 };

#define CASE extern "C" __attribute__((noinline))

CASE void frames_initial_cast() { for (int i = 0; i < REPEATS; i++) draw_terrain(); }
CASE void floor_initial_cast(const FRAME_CALLS &calls) { for (int i = 0; i < REPEATS; i++) replay(calls); }
CASE void frames_crowd() { for (int i = 0; i < REPEATS; i++) draw_terrain(); }
CASE void floor_crowd(const FRAME_CALLS &calls) { for (int i = 0; i < REPEATS; i++) replay(calls); }

CASE void updates_crowd(const std::vector<ACTOR *> &huts)
{
  for (int i = 0; i < REPEATS; i++) {
    hold_back(huts);
    animate_terrain();
    update_actors();
  }
}

int main()
{
  world_with(22);
  QUIET_OUTPUT quiet;
  // Warm: the first frame after start-up is no different, but keep the cases alike.
  draw_terrain();
  FRAME_CALLS initial = record_calls([] { draw_terrain(); });
  frames_initial_cast();
  floor_initial_cast(initial);
  world_with(600);
  FRAME_CALLS crowd = record_calls([] { draw_terrain(); });
  frames_crowd();
  floor_crowd(crowd);
  updates_crowd(hold_huts());
  fprintf(stderr, "repeats %d, actors %d, calls %zu and %zu\n", (int)REPEATS, count_actors(),
          initial.size(), crowd.size());
  return 0;
}
