// world.cpp -- the shipped island loaded headless, grown crowds and the show driven tick by tick.
#include "world.h"

#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "credits.h"
#include "show.h"
#include "terrain.h"

uint64_t allocations;

// What an earlier world allocated, still reachable from here: the program itself never
// frees its world, and replays still draw the sprites and tiles of earlier worlds.
struct KEPT_WORLD {
  ACTOR *actors;
  MAP_CELL **terrain;
  TILE *tiles;
  ANIM anims[KIND_COUNT][STATE_COUNT];
};
static std::vector<KEPT_WORLD> *kept_worlds = new std::vector<KEPT_WORLD>;

void fresh_world()
{
  start_headless();
  if (chdir(ISLAND_DATA_DIR) != 0)
    abort();
  if (actor_head != NULL) {
    KEPT_WORLD kept = {actor_head, terrain, tiles, {}};
    memcpy(kept.anims, anims, sizeof anims);
    kept_worlds->push_back(kept);
  }
  QUIET_OUTPUT quiet;
  load_island(1);
}

void grow_crowd(int actors)
{
  QUIET_OUTPUT quiet;
  for (int update = 1; count_actors() < actors; update++) {
    // At the world updates by which the show's timeline starts them.
    for (const OFFICE_EVENT &office : office_events)
      if (update == office.tick / WORLD_UPDATE_TICKS)
        build_office(office.x, office.y, OFFICE_SITE_SIZE);
    animate_terrain();
    update_actors();
  }
}

int actors_in_view(int x, int y)
{
  int count = 0;
  for_each_actor([&](ACTOR *p) {
    if (p->x >= x && p->x <= x + VIEW_COLS && p->y >= y && p->y <= y + VIEW_ROWS)
      count++;
  });
  return count;
}

// Where the crowd stands thickest among the views the camera path shows.
static void camera_on_crowd()
{
  int best = -1;
  for (int i = 0; camera_path[i].x >= 0; i++) {
    int here = actors_in_view(camera_path[i].x, camera_path[i].y);
    if (here > best) {
      best = here;
      scroll_x = camera_path[i].x;
      scroll_y = camera_path[i].y;
    }
  }
}

void world_with(int actors)
{
  fresh_world();
  if (actors > count_actors()) {
    grow_crowd(actors);
    camera_on_crowd();
  }
}

std::vector<ACTOR *> hold_huts()
{
  std::vector<ACTOR *> huts;
  for_each_actor([&](ACTOR *p) {
    if (p->kind == KIND_HUT)
      huts.push_back(p);
  });
  return huts;
}

void hold_back(const std::vector<ACTOR *> &huts)
{
  for (ACTOR *hut : huts)
    hut->step_timer = 0;
}
