// world.cpp -- the shipped island loaded headless, grown crowds and the show driven tick by tick.
#include "world.h"

#include <allegro.h>
#include <fcntl.h>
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

QuietTrace::QuietTrace()
{
  fflush(stdout);
  saved = dup(1);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
}

QuietTrace::~QuietTrace()
{
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
}

void start_headless()
{
  static bool started = false;
  if (started)
    return;
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(16);
  screen = create_bitmap(320, 240);
  buffer = create_bitmap(320, 240);
  if (chdir(ISLAND_DATA_DIR) != 0)
    abort();
  started = true;
}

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
  if (actor_head != NULL) {
    KEPT_WORLD kept = {actor_head, terrain, tiles, {}};
    memcpy(kept.anims, anims, sizeof anims);
    kept_worlds->push_back(kept);
  }
  QuietTrace quiet;
  srand(1);
  tick_counter = 0;
  close_requested = 0;
  show_tick = 0;
  sim_ticks = 0;
  memset(key_delay, 0, sizeof key_delay);
  memset((void *)key, 0, KEY_MAX);
  scroll_x = 0;
  scroll_y = 0;
  waypoint_index = 0;
  load_sprites();
  load_tileset();
  alloc_map();
  load_map();
  populate();
  clear_to_color(buffer, 0);
  draw_terrain();
  credits_mode = 0;
  set_credits_page(1);
}

int count_actors()
{
  int count = 0;
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    count++;
  return count;
}

void grow_crowd(int actors)
{
  QuietTrace quiet;
  // The world updates at which the show's timeline starts the two office blocks.
  const int first_office = 5100 / WORLD_UPDATE_TICKS, second_office = 6000 / WORLD_UPDATE_TICKS;
  for (int update = 1; count_actors() < actors; update++) {
    if (update == first_office)
      build_office(17, 20, 3);
    if (update == second_office)
      build_office(65, 19, 3);
    animate_terrain();
    update_actors();
  }
}

int actors_in_view(int x, int y)
{
  int count = 0;
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    if (p->x >= x && p->x <= x + VIEW_COLS && p->y >= y && p->y <= y + VIEW_ROWS)
      count++;
  return count;
}

void drive_one_tick()
{
  tick_counter = 1;
  main_loop_pass();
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
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    if (p->kind == KIND_HUT)
      huts.push_back(p);
  return huts;
}

void hold_back(const std::vector<ACTOR *> &huts)
{
  for (ACTOR *hut : huts)
    hut->step_timer = 0;
}
