// fixture.cpp -- headless Allegro, fresh globals and fixture data for the unit tests.
#include "fixture.h"

#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "credits.h"
#include "headless.h"
#include "present.h"
#include "show.h"
#include "terrain.h"

// Under the leak checker the fixture's own scaffolding is not counted: a test
// may hand the globals to a loader that replaces them and then exits, by design.
#if defined(__SANITIZE_ADDRESS__)
#define CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHECKS_LEAKS 1
#endif
#endif
#ifdef CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
// Allocations made between the two calls are ignored by the leak checker. The calls must stay
// paired, or later allocations of the program itself would go uncounted as well.
#define SCAFFOLD_BEGIN() __lsan_disable()
#define SCAFFOLD_END() __lsan_enable()
#else
#define SCAFFOLD_BEGIN()
#define SCAFFOLD_END()
#endif

int tile_face_color(int tile) { return makecol(20 * tile + 10, 200, 40); }
// Rows differ by 8 in green, a step that survives the rounding to 16-bit pixels, so each of the 14
// rows keeps its own colour. Row 0 gives 8 and row 13 gives 112.
int tile_wall_color(int tile, int row) { return makecol(20 * tile + 10, 8 * row + 8, 200); }
int tile_edge_color(int tile) { return makecol(250, 20 * tile + 10, 250 - 20 * tile); }

static void make_tiles(int count)
{
  // free_world reads tile_count to know how many bitmap pairs to destroy, so it must always match
  // the array allocated next.
  tile_count = (int16_t)count;
  tiles = (TILE *)malloc(sizeof(TILE) * count);
  for (int i = 0; i < count; i++) {
    tiles[i].top = create_bitmap(14, 14);
    tiles[i].side = create_bitmap(14, 14);
    clear_to_color(tiles[i].top, tile_face_color(i));
    // hline includes both end columns, so 0 to 13 fills all 14 pixels of a row.
    for (int row = 0; row < 14; row++)
      hline(tiles[i].side, 0, row, 13, tile_wall_color(i, row));
    tiles[i].edge_color = tile_edge_color(i);
  }
}

// Every reachable sprite slot gets small images, a different colour per frame.
static void make_sprites()
{
  for (int s = 0; s < sprite_set_count; s++) {
    const SPRITE_SET &set = sprite_sets[s];
    ANIM &anim = anims[set.kind][set.state];
    for (int f = 0; f < set.frame_count; f++) {
      anim.frames[f] = create_bitmap(6, 8);
      clear_to_color(anim.frames[f], makecol(set.kind * 15, set.state * 60, 60 * f + 10));
    }
    // The slot holds exactly as many images as it announces; a larger count would send the program
    // to frames nobody made here.
    anim.frame_count = set.frame_count;
  }
}

// What the previous test built goes before the next is made, so that a leak
// checker sees only what the program itself loses.
static void free_world()
{
  // Before the first world is built the pointers are null, and the loops over tiles and terrain
  // then do nothing. This function clears no pointer itself, so reset_world has to build the new
  // world straight after it.
  for (int i = 0; tiles != NULL && i < tile_count; i++) {
    destroy_bitmap(tiles[i].top);
    destroy_bitmap(tiles[i].side);
  }
  free(tiles);
  for (int x = 0; terrain != NULL && x < map_cols; x++)
    free(terrain[x]);
  free(terrain);
  // Walks the two-dimensional table as one flat run of slots, from the first ANIM to one past the
  // last.
  for (ANIM *anim = &anims[0][0]; anim < &anims[0][0] + sizeof anims / sizeof(ANIM); anim++)
    for (BITMAP *&frame : anim->frames)
      if (frame != NULL)
        destroy_bitmap(frame);
  for (ACTOR *p = actor_head; p != NULL;) {
    // The link is read before the node is freed, since the node may not be touched afterwards.
    ACTOR *next = p->next;
    free(p);
    p = next;
  }
}

void reset_world()
{
  // The order matters: Allegro must be running before bitmaps are made or destroyed, and the old
  // world must be freed while the globals still point at it, before the makers below overwrite
  // them.
  start_headless();
  free_world();
  reset_headless();
  SCAFFOLD_BEGIN();
  make_tiles(10);
  alloc_map();
  for (int x = 0; x < map_cols; x++)
    for (int y = 0; y < map_rows; y++)
      terrain[x][y].height = 8;
  make_sprites();
  start_actor_list();
  SCAFFOLD_END();
}

MAP_CELL &cell(int x, int y) { return terrain[x][y]; }

std::string uniform_terrain(char c) { return std::string(7200, c); }

int count_of(const std::string &text, const std::string &needle)
{
  int n = 0;
  // Moves on by one character after each hit, so overlapping matches count too: "aa" is found
  // twice in "aaa".
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    n++;
  return n;
}

DataDir::DataDir()
{
  start_headless();
  char pattern[] = "/tmp/island-test-XXXXXX";
  path = mkdtemp(pattern);
  char here[4096];
  previous = getcwd(here, sizeof here);
  // 150 pixels are ten tiles of 15 columns each, and 28 rows are a 14-row face above a 14-row
  // wall.
  write_tileset(150, 28);
  // The files go to the absolute path, so they can be written before the process enters the
  // folder.
  write("map.dat", uniform_terrain('0'));
  write("height.dat", uniform_terrain('0'));
  for (int s = 0; s < sprite_set_count; s++)
    for (int f = 0; f < sprite_sets[s].frame_count; f++) {
      BITMAP *image = create_bitmap(6, 8);
      clear_to_color(image, makecol(255, 0, 255));
      // Both corners are included, so columns 1 to 4 and rows 1 to 6 are painted and a one-pixel
      // magenta border, Allegro's mask colour, stays around the image.
      rectfill(image, 1, 1, 4, 6, makecol(30 * s % 256, 40 * f, 90));
      save_bitmap((path + "/" + sprite_sets[s].files[f]).c_str(), image, NULL);
      destroy_bitmap(image);
    }
  if (chdir(path.c_str()) != 0)
    ADD_FAILURE() << "cannot enter " << path;
}

DataDir::~DataDir()
{
  if (chdir(previous.c_str()) != 0)
    ADD_FAILURE() << "cannot return to " << previous;
  std::string command = "rm -rf '" + path + "'";
  if (system(command.c_str()) != 0)
    ADD_FAILURE() << "cannot remove " << path;
}

void DataDir::write(const std::string &name, const std::string &content) const
{
  FILE *file = fopen((path + "/" + name).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(content.data(), 1, content.size(), file);
  fclose(file);
}

// This member hides the C function of the same name; the leading :: in the body is what stops it
// from calling itself.
void DataDir::remove(const std::string &name) const
{
  ::remove((path + "/" + name).c_str());
}

void DataDir::write_tileset(int w, int h) const
{
  BITMAP *strip = create_bitmap(w, h);
  clear_to_color(strip, makecol(255, 0, 255));
  // Only whole tiles are drawn; columns left over when w is not a multiple of 15 stay magenta.
  for (int i = 0; i < w / 15; i++) {
    rectfill(strip, 15 * i, 0, 15 * i + 13, 13, tile_face_color(i));
    // The second condition cuts the wall short on a low strip: with h at 20 only rows 0 to 5 are
    // drawn.
    for (int row = 0; row < 14 && 14 + row < h; row++)
      hline(strip, 15 * i, 14 + row, 15 * i + 13, tile_wall_color(i, row));
    // The edge colour sits in the fifteenth column, which the face and the wall leave free, on the
    // top row only.
    putpixel(strip, 15 * i + 14, 0, tile_edge_color(i));
  }
  save_bitmap((path + "/tileset.bmp").c_str(), strip, NULL);
  destroy_bitmap(strip);
}
