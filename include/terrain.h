// terrain.h -- the terrain grid, the tile set, the renderer and the terrain's own motion.
#pragma once
#include <cstdint>
#include <cstdio>

struct BITMAP;

// Tile types with a role; every other type is only a picture.
enum {
  TYPE_SHADE_A = 2,  // sand that takes umbrella shade
  TYPE_SHADE_B = 3,
  TYPE_WATER_A = 4,  // water bobs and cannot be entered
  TYPE_WATER_B = 5,
  TYPE_SITE = 6      // construction site
};

// Marks left on cells by emitter actors.
enum {
  INFLUENCE_NONE = 0,
  INFLUENCE_FIRE = 1,
  INFLUENCE_SHADE = 2,
  INFLUENCE_OFFICE = 3
};

enum {
  MAP_COLS = 100,        // columns of the terrain grid
  MAP_ROWS = 72,         // rows of the terrain grid
  FRAME_WIDTH = 320,     // pixels across the picture, buffer and screen alike
  FRAME_HEIGHT = 240,    // pixels down the picture
  CELL_SIZE = 16,        // pixels per cell side at height 0
  VIEW_COLS = FRAME_WIDTH / CELL_SIZE,   // 20 cells across the picture
  VIEW_ROWS = FRAME_HEIGHT / CELL_SIZE,  // 15 cells down the picture
  TILE_STRIDE = 15,      // pixels per tile in the tile-set strip
  TILE_FACE = 14,        // pixels per side of a top face or wall image
  TILESET_MIN_HEIGHT = 28,
  TILESET_MAX_WIDTH = 16384,  // over a thousand tiles; a bigger strip is a mistake, not a tile set
  TILESET_MAX_HEIGHT = 1024,
  TERRAIN_FILE_CELLS = MAP_COLS * MAP_ROWS,  // characters each terrain file holds: 7,200
  SITE_START_HEIGHT = 16,
  SITE_TARGET_HEIGHT = 72
};

typedef struct MAP_CELL {
  int16_t type;           // index into tiles
  int16_t height;         // pixels the top face is lifted
  int16_t low;            // lowest height of a bobbing cell
  int16_t high;           // highest height of a bobbing cell
  int16_t drift;          // +1 rising, -1 sinking (bobbing cells only)
  int16_t influence;      // INFLUENCE_* mark left by the nearest emitter to write
  int16_t target_height;  // height a rising site stops at; 0 when not rising
} MAP_CELL;

typedef struct TILE {
  BITMAP *top;     // 14 x 14 top face
  BITMAP *side;    // 14 x 14 wall below a raised face
  int edge_color;  // outline and wall edges, in the display's pixel format
} TILE;

extern MAP_CELL **terrain;   // terrain[column][row], one block of rows per column
extern int32_t map_cols;     // MAP_COLS once alloc_map has run
extern int32_t map_rows;     // MAP_ROWS once alloc_map has run
extern TILE *tiles;          // one entry per tile type
extern int16_t tile_count;   // entries in tiles
// The renderer's camera and frame; the keys and the timeline move the camera.
extern int32_t scroll_x;     // column of the top-left cell in view, 0..80
extern int32_t scroll_y;     // row of the top-left cell in view, 0..57
extern BITMAP *buffer;       // FRAME_WIDTH x FRAME_HEIGHT off-screen frame, made at start-up

void reset_terrain();
void reset_camera();

// Loading (start-up only; bad files end the program with status 2).
void load_tileset();
void alloc_map();
void load_map();

// The first thing wrong with the terrain files; file is NULL when there is none.
typedef struct TERRAIN_FAULT {
  const char *file;   // "tileset.bmp", "map.dat" or "height.dat"
  char message[128];  // what is wrong, for "island: FILE: MESSAGE"
} TERRAIN_FAULT;

// The body of load_map without the files and the exit: reads 7,200 cells from
// each stream into the grid, echoing the heights, and stops at the first fault.
// A NULL stream stands for a file that could not be opened.
TERRAIN_FAULT read_terrain(FILE *map_file, FILE *height_file);

// Drawing: the whole frame into buffer, the actors on top, then presented on screen.
void draw_terrain();
void blit_whole(BITMAP *src, BITMAP *dst, int x, int y);

// Motion, once per world update: water bobs, sites rise.
void animate_terrain();
