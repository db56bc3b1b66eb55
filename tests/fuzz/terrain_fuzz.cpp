// terrain_fuzz.cpp -- libFuzzer target: any "map.dat" and "height.dat" content is either
// refused by read_terrain or gives a grid that the renderer and the motion can use safely.
//
// Input layout:
//   byte 0      a tile count byte t (see below) and an extra camera position
//   bytes 1-2   n, the length of the map content, little endian (cut to what is left)
//   n bytes     the content of "map.dat"
//   the rest    the content of "height.dat"
// Missing header bytes count as 0. Every input is checked with several tile sets:
// the show's own 10 tiles, t % 16 tiles (0 to 6 are too few for the site tile), and
// exactly as many as the highest type in the map needs, and one fewer. Each tile set is
// an array of exactly that many entries, so AddressSanitizer sees any read past its end.
// Whenever the content is accepted, the grid is checked cell by cell, drawn with the
// real draw_terrain at the four corners the camera can reach and one more place, and
// animated a few updates.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "headless.h"
#include "terrain.h"

enum {
  SHOW_TILES = 10,                      // the tile set that comes with the show
  MOST_TILES = 127 - '0' + 1,           // enough for the highest type a byte can name
  HIGHEST_HEIGHT = 4 * (127 - '0') + 8  // the highest height a character can give
};

static TILE *tile_sets[MOST_TILES + 1];  // tile_sets[n] has exactly n entries

static void check(bool ok, const char *what)
{
  if (!ok) {
    fprintf(stderr, "terrain_fuzz: %s\n", what);
    __builtin_trap();
  }
}

static void make_tile_sets()
{
  BITMAP *top = create_bitmap(TILE_FACE, TILE_FACE);
  BITMAP *side = create_bitmap(TILE_FACE, TILE_FACE);
  clear_to_color(top, makecol(40, 200, 40));
  clear_to_color(side, makecol(120, 80, 40));
  for (int n = 0; n <= MOST_TILES; n++) {
    // malloc(0) still gives a block of its own, so even no tiles at all is checked.
    tile_sets[n] = (TILE *)malloc(sizeof(TILE) * n);
    for (int i = 0; i < n; i++) {
      tile_sets[n][i].top = top;
      tile_sets[n][i].side = side;
      tile_sets[n][i].edge_color = makecol(250, 3 * i, 250 - 3 * i);
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  start_headless();
  reset_headless();
  make_tile_sets();
  start_actor_list();
  alloc_map();
  // The loader echoes every height character on standard output; kept quiet for the whole run.
  static QUIET_OUTPUT quiet;
  return 0;
}

// fmemopen refuses an empty buffer on some C libraries; an empty file reads the same.
static FILE *open_content(const uint8_t *bytes, size_t size)
{
  if (size == 0)
    return fopen("/dev/null", "r");
  return fmemopen((void *)bytes, size, "r");
}

struct CONTENT {
  const uint8_t *map;
  size_t map_size;
  const uint8_t *heights;
  size_t height_size;
};

// One start-up as load_map does it, on a fresh grid like the one alloc_map hands over.
static TERRAIN_FAULT load(const CONTENT &content, int count)
{
  tiles = tile_sets[count];
  tile_count = (int16_t)count;
  for (int x = 0; x < map_cols; x++)
    memset((void *)terrain[x], 0, sizeof(MAP_CELL) * map_rows);
  srand(1);
  FILE *map_file = open_content(content.map, content.map_size);
  FILE *height_file = open_content(content.heights, content.height_size);
  check(map_file != NULL && height_file != NULL, "cannot open the content in memory");
  TERRAIN_FAULT fault = read_terrain(map_file, height_file);
  fclose(map_file);
  fclose(height_file);
  return fault;
}

static void check_fault(const TERRAIN_FAULT &fault, int count)
{
  check(memchr(fault.message, '\0', sizeof fault.message) != NULL, "fault message not terminated");
  check(fault.message[0] != '\0', "fault without a message");
  bool tileset = strcmp(fault.file, "tileset.bmp") == 0;
  check(tileset || strcmp(fault.file, "map.dat") == 0 || strcmp(fault.file, "height.dat") == 0,
        "fault names an unknown file");
  check(tileset == (count <= TYPE_SITE), "tile set fault and tile count disagree");
}

static bool bobbing_char(uint8_t c) { return c == '-' || c == '/'; }

static void check_cells(const CONTENT &content, int count)
{
  check(count > TYPE_SITE, "accepted without a tile for construction sites");
  check(content.map_size >= TERRAIN_FILE_CELLS, "accepted a short map");
  check(content.height_size >= TERRAIN_FILE_CELLS, "accepted a short height file");
  for (int y = 0; y < map_rows; y++)
    for (int x = 0; x < map_cols; x++) {
      const MAP_CELL &cell = terrain[x][y];
      check(cell.type >= 0 && cell.type < count, "accepted a type outside the tiles");
      check(cell.height >= 0 && cell.height <= HIGHEST_HEIGHT, "accepted a height that cannot be drawn");
      check(cell.influence == INFLUENCE_NONE && cell.target_height == 0, "cell not fresh");
      if (bobbing_char(content.heights[y * map_cols + x])) {
        check(cell.low <= cell.height && cell.height < cell.high, "bob starts outside its bounds");
        check(cell.drift == 1 || cell.drift == -1, "bob without a direction");
      } else {
        check(cell.low == 0 && cell.high == 0 && cell.drift == 0, "still cell with a bob");
      }
    }
}

static void draw_views(int extra)
{
  const int right = map_cols - VIEW_COLS, bottom = map_rows - VIEW_ROWS;
  const int views[][2] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom},
                          {extra % (right + 1), extra % (bottom + 1)}};
  for (const auto &view : views) {
    scroll_x = view[0];
    scroll_y = view[1];
    draw_terrain();
  }
}

static void run_accepted(const CONTENT &content, int count, int extra)
{
  check_cells(content, count);
  draw_views(extra);
  for (int update = 0; update < 4; update++)
    animate_terrain();
  for (int y = 0; y < map_rows; y++)
    for (int x = 0; x < map_cols; x++)
      check(terrain[x][y].height >= 0 && terrain[x][y].height <= HIGHEST_HEIGHT,
            "motion left a height that cannot be drawn");
  scroll_x = extra % (map_cols - VIEW_COLS + 1);
  scroll_y = 0;
  draw_terrain();
}

// Loads with count tiles and checks what comes of it; true when accepted.
static bool try_count(const CONTENT &content, int count, int extra)
{
  TERRAIN_FAULT fault = load(content, count);
  if (fault.file != NULL) {
    check_fault(fault, count);
    return false;
  }
  run_accepted(content, count, extra);
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const int t = size > 0 ? data[0] : 0;
  size_t n = (size > 1 ? data[1] : 0) | (size > 2 ? data[2] : 0) << 8;
  const uint8_t *body = size > 3 ? data + 3 : data;
  size_t rest = size > 3 ? size - 3 : 0;
  if (n > rest)
    n = rest;
  CONTENT content = {body, n, body + n, rest - n};

  // The highest type the loader would read from the map, if any is a type at all.
  int needed = 0;
  size_t read = content.map_size < TERRAIN_FILE_CELLS ? content.map_size : TERRAIN_FILE_CELLS;
  for (size_t i = 0; i < read; i++) {
    int type = (signed char)content.map[i] - '0';
    if (type + 1 > needed)
      needed = type + 1;
  }

  // One fewer than needed is only worth a run when needed was accepted.
  const int counts[] = {SHOW_TILES, t % 16, needed, needed - 1};
  int tried = needed > 0 ? 4 : 2;
  bool accepted[4];
  for (int i = 0; i < tried; i++) {
    int same = 0;
    while (same < i && counts[same] != counts[i])
      same++;
    accepted[i] = same < i ? accepted[same] : try_count(content, counts[i], t);
    if (i == 2 && !accepted[i])
      tried = 3;
  }
  // Only the tile count may change the verdict: more tiles never turn acceptance into a
  // fault, and a map whose highest type has no tile is never accepted.
  for (int i = 0; i < tried; i++) {
    if (!accepted[i])
      continue;
    check(counts[i] >= needed, "accepted a type past the last tile");
    for (int j = 0; j < tried; j++)
      check(accepted[j] || counts[j] < counts[i], "more tiles refused what fewer accepted");
  }
  return 0;
}
