// timeline.cpp -- the show's script: camera cuts, the two office blocks and the start of the credits.
#include "actors.h"
#include "credits.h"
#include "show.h"
#include "terrain.h"

enum {
  FIRST_CUT_TICK = 180,    // 3 s
  CUT_PERIOD_TICKS = 240,  // a cut every 4 s
  CREDITS_TICK = 21000,
  PATH_END = -1
};

const OFFICE_EVENT office_events[OFFICE_COUNT] = {
  {5100, 17, 20, 7, 13},   // at 85 s
  {6000, 65, 19, 55, 12},  // at 100 s
};

int32_t waypoint_index;

void reset_timeline()
{
  waypoint_index = 0;
}

// Entries 0 to 14 are the path, entry 15 ends it; the rest are never reached.
const WAYPOINT camera_path[CAMERA_PATH_SIZE] = {
  {44, 41},  // 0: first shown after the wrap, at 59 s
  {17, 20},  // 1: the first cut, at 3 s
  {29, 48},  // 2
  {55, 12},  // 3: the second office's site
  {7, 13},   // 4: the first office's site
  {44, 0},   // 5
  {19, 22},  // 6
  {5, 49},   // 7
  {23, 52},  // 8
  {6, 29},   // 9
  {55, 49},  // 10
  {2, 39},   // 11
  {34, 16},  // 12
  {47, 45},  // 13
  {66, 25},  // 14
  {PATH_END, PATH_END},
};

// The office is spawned before the cells change, in the same call, so no frame
// shows a site without its office.
void build_office(int x0, int y0, int size)
{
  spawn_actor(x0 + size / 2, y0 + size / 2, KIND_OFFICE, STATE_IDLE);
  for (int x = x0; x < x0 + size; x++)
    for (int y = y0; y < y0 + size; y++) {
      MAP_CELL *cell = &terrain[x][y];
      cell->type = TYPE_SITE;
      cell->height = SITE_START_HEIGHT;
      cell->target_height = SITE_TARGET_HEIGHT;
    }
}

static void cut_to_next_waypoint()
{
  waypoint_index++;
  if (camera_path[waypoint_index].x == PATH_END)
    waypoint_index = 0;
  scroll_x = camera_path[waypoint_index].x;
  scroll_y = camera_path[waypoint_index].y;
}

static const OFFICE_EVENT *office_starting_at(int32_t tick)
{
  for (const OFFICE_EVENT &office : office_events)
    if (office.tick == tick)
      return &office;
  return NULL;
}

// At most one action per tick; no event tick is also a cut tick.
void run_timeline()
{
  const OFFICE_EVENT *office = office_starting_at(show_tick);
  if (office != NULL) {
    build_office(office->x, office->y, OFFICE_SITE_SIZE);
    scroll_x = office->view_x;
    scroll_y = office->view_y;
  } else if ((show_tick - FIRST_CUT_TICK) % CUT_PERIOD_TICKS == 0) {
    cut_to_next_waypoint();
  } else if (show_tick == CREDITS_TICK) {
    start_credits();
  }
}
