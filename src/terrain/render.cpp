// render.cpp -- draws the 20 x 15 cells in view into buffer, the actors on top, and presents the frame.
#include <allegro.h>

#include "actors.h"
#include "present.h"
#include "terrain.h"

int32_t scroll_x;
int32_t scroll_y;
BITMAP *buffer;

// The camera only: buffer is made once, with the display.
void reset_camera()
{
  scroll_x = 0;
  scroll_y = 0;
}

void blit_whole(BITMAP *src, BITMAP *dst, int x, int y)
{
  blit(src, dst, 0, 0, x, y, src->w, src->h);
}

// A cell is a 16 x 16 outlined face lifted by its height, with its wall hanging
// below it down to the cell's own place; later rows overlap earlier ones.
static void draw_cell(int column, int row)
{
  const MAP_CELL *cell = &terrain[column][row];
  const TILE *tile = &tiles[cell->type];
  int edge = tile->edge_color;
  int h = cell->height;
  int x = CELL_SIZE * (column - scroll_x);
  int y = CELL_SIZE * (row - scroll_y);
  int top = y - h;

  blit_whole(tile->top, buffer, x + 1, top + 1);
  rect(buffer, x, top, x + 15, top + 15, edge);
  if (h != 0) {
    // One row longer than the wall; the cell below paints over it.
    vline(buffer, x, top + 16, y + 16, edge);
    vline(buffer, x + 15, top + 16, y + 16, edge);
  }
  if (h > 13)
    for (int n = h / TILE_FACE; n >= 1; n--)
      blit(tile->side, buffer, 0, 0, x + 1, top + TILE_FACE * n + 2, TILE_FACE, TILE_FACE);
  int rest = h % TILE_FACE;
  if (rest != 0)
    blit(tile->side, buffer, 0, 0, x + 1, y + 16 - rest, TILE_FACE, rest);
}

void draw_terrain()
{
  for (int row = scroll_y; row < scroll_y + VIEW_ROWS; row++)
    for (int column = scroll_x; column < scroll_x + VIEW_COLS; column++)
      draw_cell(column, row);
  draw_actors();
  present(buffer);
}
