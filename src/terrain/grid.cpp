// grid.cpp -- the terrain grid and the tile set, loaded from "tileset.bmp", "map.dat" and "height.dat".
#include <allegro.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "data.h"
#include "terrain.h"

// Holds the terrain as globals: a grid addressed terrain[x][y], column first, and the tiles its
// cells index by type. The tile set must be loaded and the grid allocated before the map is read,
// because each type is checked against tile_count and written into an existing cell. Reading
// reports a bad file as a returned fault, and load_map turns that into the final message once both
// files are closed.
MAP_CELL **terrain;
int32_t map_cols;
int32_t map_rows;
TILE *tiles;
int16_t tile_count;

enum { BOBBING = -1 };  // height value of "-" (and of "/", whose code gives -1 anyway)

// Forgets the grid and the tiles without freeing them: the show never frees its
// world, and a test frees its own before a reset.
void reset_terrain()
{
  terrain = NULL;
  map_cols = 0;
  map_rows = 0;
  tiles = NULL;
  tile_count = 0;
}

void load_tileset()
{
  const char *fault = bmp_fault(TILESET_FILE, TILESET_MAX_WIDTH, TILESET_MAX_HEIGHT);
  if (fault != NULL)
    bad_input(TILESET_FILE, "%s", fault);
  BITMAP *image = load_bitmap(TILESET_FILE, NULL);
  if (image == NULL)
    bad_input(TILESET_FILE, "not a loadable BMP image");
  if (image->h < TILESET_MIN_HEIGHT)
    bad_input(TILESET_FILE, "%d pixels high; a tile needs %d", image->h, (int)TILESET_MIN_HEIGHT);
  // Whole strides only: leftover pixels at the right edge make no tile.
  int count = image->w / TILE_STRIDE;
  // Checked before the cast below, which would otherwise wrap the count.
  if (count > INT16_MAX)
    bad_input(TILESET_FILE, "%d pixels wide; at most %d tiles are supported", image->w, INT16_MAX);
  tile_count = (int16_t)count;
  tiles = (TILE *)malloc(sizeof(TILE) * tile_count);
  for (int i = 0; i < tile_count; i++) {
    int left = TILE_STRIDE * i;
    tiles[i].top = create_bitmap(TILE_FACE, TILE_FACE);
    tiles[i].side = create_bitmap(TILE_FACE, TILE_FACE);
    // Within a stride the top face starts at row 0, the side face lies directly under it, and the
    // pixel just right of the top face gives the outline colour.
    blit(image, tiles[i].top, left, 0, 0, 0, TILE_FACE, TILE_FACE);
    blit(image, tiles[i].side, left, TILE_FACE, 0, 0, TILE_FACE, TILE_FACE);
    tiles[i].edge_color = getpixel(image, left + TILE_FACE, 0);
  }
  destroy_bitmap(image);
}

void alloc_map()
{
  map_cols = MAP_COLS;
  map_rows = MAP_ROWS;
  terrain = (MAP_CELL **)malloc(sizeof(MAP_CELL *) * map_cols);
  // Zeroed because read_terrain never sets target_height, and animate_terrain takes 0 to mean that
  // nothing is rising.
  for (int x = 0; x < map_cols; x++)
    terrain[x] = (MAP_CELL *)calloc(map_rows, sizeof(MAP_CELL));
}

// A terrain character as the message shows it.
static const char *describe(int c)
{
  // Shared by all calls, so a result must be used before the next one.
  static char text[16];
  if (c == '\n')
    return "a line break";
  if (c == '\r')
    return "a carriage return";
  if (c > ' ' && c < 127)
    snprintf(text, sizeof text, "'%c'", c);
  else
    snprintf(text, sizeof text, "byte 0x%02x", c & 0xff);
  return text;
}

static TERRAIN_FAULT terrain_fault(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

static TERRAIN_FAULT terrain_fault(const char *file, const char *format, ...)
{
  TERRAIN_FAULT fault;
  fault.file = file;
  va_list args;
  va_start(args, format);
  vsnprintf(fault.message, sizeof fault.message, format, args);
  va_end(args);
  return fault;
}

// Draws give height 8 to 11, high 12 to 15 and low 5 to 8, so low <= height < high, and bob() in
// steps of one meets each bound exactly.
static void set_bobbing(MAP_CELL *cell)
{
  int first = rand();
  int second = rand();
  int third = rand();
  int fourth = rand();
  cell->height = (int16_t)(8 + first % 4);
  cell->high = (int16_t)(12 + second % 4);
  cell->low = (int16_t)(8 - third % 4);
  cell->drift = (fourth % 50 > 24) ? -1 : 1;
}

// Takes one character from each file per cell, row by row, and stops at the first fault, leaving
// earlier cells filled. Line breaks count as cells and are refused; anything after the last cell
// is not read.
TERRAIN_FAULT read_terrain(FILE *map_file, FILE *height_file)
{
  // Sites are built during the show, so their tile must be there from the start.
  if (tile_count <= TYPE_SITE)
    return terrain_fault(TILESET_FILE, "holds %d tile%s; construction sites need a tile for type %d",
                         (int)tile_count, tile_count == 1 ? "" : "s", (int)TYPE_SITE);
  if (map_file == NULL)
    return terrain_fault(MAP_FILE, "cannot be read");
  if (height_file == NULL)
    return terrain_fault(HEIGHT_FILE, "cannot be read");
  for (int y = 0; y < map_rows; y++) {
    for (int x = 0; x < map_cols; x++) {
      int index = y * map_cols + x;
      int type_char = fgetc(map_file);
      if (type_char == EOF)
        return terrain_fault(MAP_FILE, "ends after %d characters; %d are needed", index,
                             (int)TERRAIN_FILE_CELLS);
      int height_char = fgetc(height_file);
      if (height_char == EOF)
        return terrain_fault(HEIGHT_FILE, "ends after %d characters; %d are needed", index,
                             (int)TERRAIN_FILE_CELLS);
      printf("%c", height_char);
      MAP_CELL *cell = &terrain[x][y];
      // The signed cast makes bytes from 0x80 up negative, so they fail the range check: 0xB0
      // gives -128, not 128.
      int type = (signed char)type_char - '0';
      if (type < 0 || type >= tile_count)
        return terrain_fault(MAP_FILE, "column %d, row %d: %s is not a tile type (0 to %d)", x, y,
                             describe(type_char), tile_count - 1);
      cell->type = (int16_t)type;
      int value = height_char == '-' ? BOBBING : (signed char)height_char - '0';
      if (value == BOBBING) {
        set_bobbing(cell);
      } else {
        // '0' gives 8, '9' gives 44 and '.' gives 0, the lowest allowed; ',' would give -8.
        int height = 4 * value + 8;
        if (height < 0)
          return terrain_fault(HEIGHT_FILE, "column %d, row %d: %s is not a height ('-', or '.' and above)",
                               x, y, describe(height_char));
        cell->height = (int16_t)height;
      }
      cell->influence = INFLUENCE_NONE;
    }
    printf("\n");
  }
  TERRAIN_FAULT none;
  // A null file is how callers recognise success.
  none.file = NULL;
  none.message[0] = '\0';
  return none;
}

void load_map()
{
  const char *why;
  FILE *map_file = open_data_file(MAP_FILE, &why);
  if (map_file == NULL)
    bad_input(MAP_FILE, "%s", why);
  FILE *height_file = open_data_file(HEIGHT_FILE, &why);
  if (height_file == NULL) {
    fclose(map_file);
    bad_input(HEIGHT_FILE, "%s", why);
  }
  TERRAIN_FAULT fault = read_terrain(map_file, height_file);
  if (map_file != NULL)
    fclose(map_file);
  if (height_file != NULL)
    fclose(height_file);
  // Passed through "%s" since the message may quote a '%' found in the file.
  if (fault.file != NULL)
    bad_input(fault.file, "%s", fault.message);
}
