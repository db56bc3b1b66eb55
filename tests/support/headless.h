// headless.h -- the show without a display, for the tests, the benchmarks and the headless tools:
// Allegro with no system driver, memory bitmaps for screen and buffer, the show's own start state.
#pragma once

#include "actors.h"

// Headless Allegro in 16-bit colour with FRAME_WIDTH x FRAME_HEIGHT memory bitmaps
// for screen and buffer; once per process, later calls do nothing.
void start_headless();

// Every global of the show at its start value (reset_show) and no key held.
void reset_headless();

// The island from the data files in the working directory, as start-up has it
// before the first pass: the sprites and the empty list, the tile set, the grid
// and its files, the cast, a first frame and the page clock, with rand seeded
// by seed so that two islands run the very same show. The echo of the heights
// goes to standard output. The previous world is forgotten, not freed.
void load_island(unsigned seed);

// One pass of the real main loop with exactly one pending tick, as on a machine
// that draws one frame per tick; 0 when the pass ended the show.
int drive_one_tick();

// Calls visit(actor) for every actor in list order, as every pass of the show walks them.
template <typename F> void for_each_actor(F &&visit)
{
  for (ACTOR *p = actor_head->next; p->next != nullptr; p = p->next)
    visit(p);
}

int count_actors();

// Standard output goes to /dev/null while one of these lives.
struct QUIET_OUTPUT {
  int saved;
  QUIET_OUTPUT();
  ~QUIET_OUTPUT();
};
