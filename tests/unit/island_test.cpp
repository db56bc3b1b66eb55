// island_test.cpp -- the shipped island run headless with a fixed seed: what the show promises
// happens where the data puts it, and the main loop allocates nothing of its own.
#include <allegro.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "actors.h"
#include "credits.h"
#include "fixture.h"
#include "headless.h"
#include "show.h"
#include "terrain.h"

// Relies on the walker kinds being numbered in one unbroken range from KIND_ISLANDER to KIND_SUIT.
static int is_walker(int kind) { return kind >= KIND_ISLANDER && kind <= KIND_SUIT; }

TEST(Island, ItsWalkersDanceSleepAndChangeKindWhereTheDataPutsThem)
{
  reset_world();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The data is loaded from the shipped folder, and the process returns before any other check, so
  // a failing one cannot leave later tests in the wrong place.
  ASSERT_EQ(chdir(ISLAND_DATA_DIR), 0);
  std::string echo = trace_of([] { load_island(20261215); });
  ASSERT_EQ(chdir(here), 0);
  // 72 rows of 100 cells and one further character each, 7,272 in all.
  EXPECT_EQ(echo.size(), 72u * 101u);

  // The kind each actor had at the last world update, by address. An actor seen for the first time
  // has no entry and so counts as no change.
  std::map<ACTOR *, int> kind_of;
  int to_surfie = 0, to_suit = 0, danced = 0, slept = 0, off_land = 0;
  // Stops at tick 20999, since the credits start at 21000 and the world then stands still.
  for (int tick = 1; tick < 21000; tick++) {
    trace_of([] { drive_one_tick(); });
    // A world update sets sim_ticks back to 0, so any other value means the actors have not moved
    // since the last look.
    if (sim_ticks != 0)
      continue;  // no world update in this pass
    // The first and last nodes are only list ends: the walk starts after the head and stops at the
    // node that has no successor.
    for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next) {
      if (!is_walker(p->kind))
        continue;
      auto known = kind_of.find(p);
      if (known != kind_of.end()) {
        to_surfie += known->second == KIND_ISLANDER && p->kind == KIND_SURFIE;
        to_suit += known->second != KIND_SUIT && p->kind == KIND_SUIT;
      }
      kind_of[p] = p->kind;
      danced += p->state == STATE_DANCE;
      slept += p->state == STATE_SLEEP;
      const MAP_CELL &c = terrain[p->x][p->y];
      off_land += c.type == TYPE_WATER_A || c.type == TYPE_WATER_B;
    }
    // The first office rises at tick 5100, so this is the last moment without one.
    if (tick == 5099) {
      EXPECT_EQ(to_suit, 0) << "no suits before the first office";
    }
  }
  EXPECT_GT(to_surfie, 0) << "islanders become surfies under the umbrellas";
  EXPECT_GT(to_suit, 0) << "walkers become suits once the offices stand";
  EXPECT_GT(danced, 0) << "walkers dance by the campfires";
  EXPECT_GT(slept, 0) << "surfies sleep in the shade";
  EXPECT_EQ(off_land, 0) << "walkers never stand in water";
  EXPECT_EQ(terrain[18][21].height, 72);
  EXPECT_EQ(terrain[66][20].height, 72);
}

TEST(MainLoop, PassesAllocateNothingOfTheirOwn)
{
  reset_world();
  for (int x = 20; x < 40; x++)
    for (int y = 20; y < 40; y++)
      cell(x, y).type = TYPE_SHADE_A;
  cell(5, 5) = MAP_CELL{TYPE_WATER_A, 8, 5, 12, 1, 0, 0};
  spawn_actor(30, 30, KIND_UMBRELLA, STATE_IDLE);
  spawn_actor(10, 10, KIND_CAMPFIRE, STATE_IDLE);
  // Twelve walkers on a diagonal from (8, 12) to (30, 23), four of each walker kind.
  for (int i = 0; i < 12; i++)
    spawn_actor(8 + 2 * i, 12 + i, (int16_t)(KIND_ISLANDER + i % 3), STATE_IDLE);
  set_credits_page(1);
  auto run = [](int passes) {
    trace_of([&] {
      for (int i = 0; i < passes; i++) {
        tick_counter = 1;
        main_loop_pass();
      }
    });
  };
  run(30);  // let the standard library set up its buffers first
  // uordblks counts the bytes in use on the heap. trace_of allocates too, but its string is gone
  // when run returns, so equal readings mean the 900 passes kept nothing.
  size_t before = mallinfo2().uordblks;
  run(900);
  EXPECT_EQ(mallinfo2().uordblks, before);
}
