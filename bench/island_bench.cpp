// island_bench.cpp -- what a frame, a world update and the whole show cost on the shipped island,
// each beside the floor it is measured against, in the same run.
//
// The frame and the show are compared with the floor: the very Allegro calls that
// they make, recorded where the program makes them and replayed without it. Real
// work and floor alternate in small slices, so a load that comes and goes on the
// machine weighs on both alike and their ratio stays put.
//   Frame/<actors>      draw_terrain beside the replay of its own calls.
//   WorldUpdate/<actors> animate_terrain + update_actors with a crowd that no longer grows.
//   WholeShow           the real main-loop pass for every tick of the show, one frame per
//                       tick, beside the replay of frames recorded along the same show.
// --show_ticks=N drives the show to tick N only (the test suite's short run uses it).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "actors.h"
#include "record.h"
#include "show.h"
#include "terrain.h"
#include "world.h"

typedef std::chrono::steady_clock CLOCK;

static double seconds_since(CLOCK::time_point start)
{
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// The last tick the show is driven to: the pass of tick 21600 ends the program.
static int show_ticks = 21599;
enum { TICKS_PER_SAMPLE = 60 };

static void BM_Frame(benchmark::State &state)
{
  world_with((int)state.range(0));
  QUIET_OUTPUT quiet;
  FRAME_CALLS calls = record_calls([] { draw_terrain(); });
  double frame_time = 0, floor_time = 0;
  uint64_t frame_allocations = 0;
  for (auto _ : state) {
    uint64_t allocations_before = allocations;
    CLOCK::time_point start = CLOCK::now();
    draw_terrain();
    double frame = seconds_since(start);
    frame_allocations += allocations - allocations_before;
    start = CLOCK::now();
    replay(calls);
    floor_time += seconds_since(start);
    frame_time += frame;
    state.SetIterationTime(frame);
  }
  double n = (double)state.iterations();
  state.counters["frame_us"] = 1e6 * frame_time / n;
  state.counters["floor_us"] = 1e6 * floor_time / n;
  state.counters["frame_per_floor"] = frame_time / floor_time;
  state.counters["actors"] = count_actors();
  state.counters["sprites"] = count_calls(calls, OP_SPRITE);
  state.counters["calls"] = (double)calls.size();
#ifdef ISLAND_COUNT_ALLOCATIONS
  state.counters["allocs_per_frame"] = (double)frame_allocations / n;
#else
  (void)frame_allocations;
#endif
}
BENCHMARK(BM_Frame)->Arg(22)->Arg(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_WorldUpdate(benchmark::State &state)
{
  world_with((int)state.range(0));
  QUIET_OUTPUT quiet;
  std::vector<ACTOR *> huts = hold_huts();
  double terrain_time = 0, actors_time = 0;
  for (auto _ : state) {
    hold_back(huts);
    CLOCK::time_point start = CLOCK::now();
    animate_terrain();
    CLOCK::time_point middle = CLOCK::now();
    update_actors();
    CLOCK::time_point end = CLOCK::now();
    double terrain = std::chrono::duration<double>(middle - start).count();
    double actors = std::chrono::duration<double>(end - middle).count();
    terrain_time += terrain;
    actors_time += actors;
    state.SetIterationTime(terrain + actors);
  }
  double n = (double)state.iterations();
  state.counters["animate_terrain_us"] = 1e6 * terrain_time / n;
  state.counters["update_actors_us"] = 1e6 * actors_time / n;
  state.counters["tick_percent"] = 100.0 * (terrain_time + actors_time) / n * TICKS_PER_SECOND;
  state.counters["actors"] = count_actors();
}
BENCHMARK(BM_WorldUpdate)->Arg(22)->Arg(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame recorded every TICKS_PER_SAMPLE ticks along the show, from tick 1 on: each
// stands for the frames of the ticks up to the next one, as the view changes only at
// the camera cuts and the crowd grows slowly.
static std::vector<FRAME_CALLS> record_show()
{
  std::vector<FRAME_CALLS> samples;
  fresh_world();
  QUIET_OUTPUT quiet;
  for (int tick = 1; tick <= show_ticks; tick++) {
    if ((tick - 1) % TICKS_PER_SAMPLE == 0)
      samples.push_back(record_calls([] { drive_one_tick(); }));
    else
      drive_one_tick();
  }
  return samples;
}

static void BM_WholeShow(benchmark::State &state)
{
  static std::vector<FRAME_CALLS> samples = record_show();
  for (auto _ : state) {
    fresh_world();
    QUIET_OUTPUT quiet;
    int actors_before = count_actors();
    uint64_t show_allocations = 0;
    double show_time = 0, floor_time = 0;
    for (int tick = 1; tick <= show_ticks;) {
      const FRAME_CALLS &sample = samples[(tick - 1) / TICKS_PER_SAMPLE];
      int last = tick + TICKS_PER_SAMPLE - 1 < show_ticks ? tick + TICKS_PER_SAMPLE - 1 : show_ticks;
      uint64_t allocations_before = allocations;
      CLOCK::time_point start = CLOCK::now();
      for (int t = tick; t <= last; t++)
        drive_one_tick();
      show_time += seconds_since(start);
      show_allocations += allocations - allocations_before;
      start = CLOCK::now();
      for (int t = tick; t <= last; t++)
        replay(sample);
      floor_time += seconds_since(start);
      tick = last + 1;
    }
    state.SetIterationTime(show_time);
    int spawns = count_actors() - actors_before;
    state.counters["show_s"] = show_time;
    state.counters["floor_s"] = floor_time;
    state.counters["show_per_floor"] = show_time / floor_time;
    state.counters["ticks"] = show_tick;
    state.counters["actors"] = count_actors();
#ifdef ISLAND_COUNT_ALLOCATIONS
    state.counters["allocs_outside_spawns"] = (double)show_allocations - spawns;
    if (show_allocations != (uint64_t)spawns)
      state.SkipWithError("the main loop allocated outside actor spawns");
#else
    (void)show_allocations;
    (void)spawns;
#endif
  }
}
BENCHMARK(BM_WholeShow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
    if (strncmp(argv[i], "--show_ticks=", 13) == 0) {
      show_ticks = atoi(argv[i] + 13);
      memmove(argv + i, argv + i + 1, sizeof(char *) * (argc - i));
      argc--;
      i--;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
