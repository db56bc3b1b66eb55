// main_loop.cpp -- one pass of the main loop: pending ticks, keys, then a world update and a frame.
#include <allegro.h>

#include <cstdio>

#include "actors.h"
#include "credits.h"
#include "show.h"
#include "terrain.h"

std::atomic<int32_t> tick_counter{0};
int32_t show_tick;
int16_t sim_ticks;

void reset_clock()
{
  tick_counter = 0;
  show_tick = 0;
  sim_ticks = 0;
}

// Runs on Allegro's timer thread: nothing but the increment.
void timer_tick()
{
  tick_counter.fetch_add(1);
}

static void process_tick()
{
  sim_ticks = (int16_t)(sim_ticks + 1);
  count_down_keys();
  tick_counter.fetch_sub(1);
  show_tick++;
  // Every tick, not only in the credits: see tick_credits.
  tick_credits();
  printf("[EVENTTIMER %d]", show_tick);
  run_timeline();
}

int main_loop_pass()
{
  // Closing the window or a signal ends the show like Esc, at the same point of the pass.
  if (key[KEY_ESC] || close_requested.load() || stop_signal != 0)
    return 0;
  // Ticks that arrive while these run are taken in this same pass.
  while (tick_counter.load() != 0)
    process_tick();
  handle_keys();
  if (credits_mode != 0) {
    // Past the last page this ends the program with status 0.
    draw_credits();
    return 1;
  }
  // Surplus ticks are dropped: a slow frame slows the world, never the clock.
  if (sim_ticks > WORLD_UPDATE_TICKS - 1) {
    animate_terrain();
    update_actors();
    sim_ticks = 0;
  }
  draw_terrain();
  return 1;
}
