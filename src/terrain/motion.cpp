// motion.cpp -- bobbing water and rising construction sites, once per world update.
#include "actors.h"
#include "terrain.h"

// The bob turns only where the height equals a bound; the loader guarantees
// low <= height < high, so equality is enough.
static void bob(MAP_CELL *cell)
{
  if (cell->height == cell->low)
    cell->drift = 1;
  else if (cell->height == cell->high)
    cell->drift = -1;
  cell->height = (int16_t)(cell->height + cell->drift);
}

static void rise(MAP_CELL *cell)
{
  cell->height++;
  if (cell->height == cell->target_height)
    cell->target_height = 0;
}

void animate_terrain()
{
  for (int y = 0; y < map_rows; y++)
    for (int x = 0; x < map_cols; x++) {
      MAP_CELL *cell = &terrain[x][y];
      if (cell->type == TYPE_WATER_A || cell->type == TYPE_WATER_B)
        bob(cell);
      if (cell->target_height != 0 && cell->type == TYPE_SITE)
        rise(cell);
    }
}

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
