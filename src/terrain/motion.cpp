// motion.cpp -- bobbing water and rising construction sites, once per world update.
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
