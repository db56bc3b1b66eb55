// island_bench.cpp -- how long a frame, a world update and a main-loop pass take on the shipped island.
// Targets: a frame well inside one tick (16.7 ms) so the loop draws many frames per tick,
// and a world update with a late-show crowd of about 600 actors well inside a tick too.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "actors.h"
#include "credits.h"
#include "show.h"
#include "terrain.h"

// The trace goes to /dev/null while a benchmark runs; the report still reaches standard output.
struct QuietTrace {
  int saved;
  QuietTrace()
  {
    fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietTrace()
  {
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
};

static void load_island()
{
  QuietTrace quiet;
  static bool loaded = false;
  if (loaded)
    return;
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(16);
  screen = create_bitmap(320, 240);
  buffer = create_bitmap(320, 240);
  if (chdir(ISLAND_DATA_DIR) != 0)
    abort();
  srand(1);
  load_sprites();
  load_tileset();
  alloc_map();
  load_map();
  populate();
  set_credits_page(1);
  loaded = true;
}

// The crowd of the show's last minute: the huts send out one islander each per 50 updates.
static void grow_crowd(int actors)
{
  int count = 0;
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    count++;
  while (count < actors) {
    update_actors();
    for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
      if (p->kind == KIND_HUT)
        p->step_timer = 49;
    count = 0;
    for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
      count++;
  }
}

static void BM_DrawTerrain(benchmark::State &state)
{
  load_island();
  QuietTrace quiet;
  scroll_x = 17;
  scroll_y = 20;
  for (auto _ : state)
    draw_terrain();
  state.counters["frames_per_second"] = benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawTerrain);

static void BM_WorldUpdate(benchmark::State &state)
{
  load_island();
  QuietTrace quiet;
  grow_crowd((int)state.range(0));
  for (auto _ : state) {
    animate_terrain();
    update_actors();
  }
}
BENCHMARK(BM_WorldUpdate)->Arg(22)->Arg(600);

static void BM_MainLoopPass(benchmark::State &state)
{
  load_island();
  QuietTrace quiet;
  for (auto _ : state) {
    tick_counter = 1;
    main_loop_pass();
  }
}
BENCHMARK(BM_MainLoopPass);

BENCHMARK_MAIN();
