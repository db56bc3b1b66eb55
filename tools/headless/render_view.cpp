// render_view.cpp -- draws the island in the working directory into a BMP file, headless, with
// the program's own loaders and renderer: the reference the screenshots are matched to, and
// the art preview's pictures.
// Usage: render_view OUT.bmp COLUMN ROW [cast|scenery|none] [building|built]
//        render_view OUT.bmp map [cast|scenery|none] [building|built]
//        render_view --path
// COLUMN ROW is the camera's view; "map" draws all 100 x 72 cells in one picture.
// "cast" draws the initial cast, "scenery" only its actors that never move, "none"
// (the default) no actor. "building" starts both office blocks as the timeline does,
// "built" also lets their sites rise to the top. --path prints the camera path's
// views, one "COLUMN ROW" a line, in path order.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "headless.h"
#include "show.h"
#include "terrain.h"

enum {
  PATH_END = -1,
  // A view is drawn the same as the whole map in its columns after the first and in
  // rows 1 to 8 below its top: beyond them, cells and actors outside it would lift
  // their faces or images in (an office on a finished site reaches five rows up).
  TRUSTED_ROWS = 8
};

static int is_walker(int kind)
{
  return kind == KIND_ISLANDER || kind == KIND_SURFIE || kind == KIND_SUIT;
}

// Unlinks and frees the actors that are not wanted in the picture.
static void leave_out(bool walkers_only)
{
  for (ACTOR *p = actor_head->next, *next; p->next != NULL; p = next) {
    next = p->next;
    if (!walkers_only || is_walker(p->kind)) {
      p->prev->next = p->next;
      p->next->prev = p->prev;
      free(p);
    }
  }
}

static void print_path()
{
  for (int i = 0; i < CAMERA_PATH_SIZE && camera_path[i].x != PATH_END; i++)
    printf("%d %d\n", camera_path[i].x, camera_path[i].y);
}

static void draw_view(int column, int row)
{
  scroll_x = column;
  scroll_y = row;
  draw_terrain();
}

// The whole grid, put together from views: each contributes the cells it draws as
// the whole map would, later views only below and right of earlier ones.
static BITMAP *draw_map()
{
  BITMAP *map = create_bitmap(CELL_SIZE * map_cols, CELL_SIZE * map_rows);
  clear_to_color(map, 0);
  const int last_column = map_cols - VIEW_COLS, last_row = map_rows - VIEW_ROWS;
  for (int row = 0;; row = row + TRUSTED_ROWS < last_row ? row + TRUSTED_ROWS : last_row) {
    for (int column = 0;; column = column + VIEW_COLS - 1 < last_column ? column + VIEW_COLS - 1 : last_column) {
      draw_view(column, row);
      int from_column = column == 0 ? 0 : 1, from_row = row == 0 ? 0 : 1;
      int rows = row == last_row ? VIEW_ROWS : TRUSTED_ROWS + 1;
      blit(buffer, map, CELL_SIZE * from_column, CELL_SIZE * from_row, CELL_SIZE * (column + from_column),
           CELL_SIZE * (row + from_row), CELL_SIZE * (VIEW_COLS - from_column), CELL_SIZE * (rows - from_row));
      if (column == last_column)
        break;
    }
    if (row == last_row)
      break;
  }
  return map;
}

int main(int argc, char **argv)
{
  if (argc == 2 && strcmp(argv[1], "--path") == 0) {
    print_path();
    return 0;
  }
  bool whole_map = argc >= 3 && strcmp(argv[2], "map") == 0;
  int first_option = whole_map ? 3 : 4;
  if (argc < first_option) {
    fprintf(stderr, "usage: render_view OUT.bmp COLUMN ROW [cast|scenery|none] [building|built]\n"
                    "       render_view OUT.bmp map [cast|scenery|none] [building|built]\n"
                    "       render_view --path\n");
    return 2;
  }
  const char *cast = argc > first_option ? argv[first_option] : "none";
  const char *offices = argc > first_option + 1 ? argv[first_option + 1] : "";
  start_headless();
  {
    // The height echo of the loader is not wanted here.
    QUIET_OUTPUT quiet;
    // rand as the C library starts it, unseeded: seed 1.
    load_island(1);
  }
  if (strcmp(cast, "cast") != 0)
    leave_out(strcmp(cast, "scenery") == 0);
  if (strcmp(offices, "building") == 0 || strcmp(offices, "built") == 0) {
    for (const OFFICE_EVENT &office : office_events)
      build_office(office.x, office.y, OFFICE_SITE_SIZE);
  }
  if (strcmp(offices, "built") == 0)
    for (int update = SITE_START_HEIGHT; update < SITE_TARGET_HEIGHT; update++)
      animate_terrain();
  BITMAP *picture = buffer;
  if (whole_map)
    picture = draw_map();
  else
    draw_view(atoi(argv[2]), atoi(argv[3]));
  return save_bitmap(argv[1], picture, NULL) == 0 ? 0 : 1;
}
