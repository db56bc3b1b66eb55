// bad_input_test.cpp -- broken data files end start-up with one clear line and status 2.
#include <allegro.h>

#include "actors.h"
#include "fixture.h"
#include "show.h"
#include "terrain.h"

using testing::ExitedWithCode;

static void load_terrain()
{
  load_tileset();
  alloc_map();
  load_map();
}

struct BadFile {
  const char *name;
  const char *file;
  std::string content;  // empty: the file is removed
  const char *message;  // a regular expression for standard error
};

static std::string with_char_at(char fill, int index, char c)
{
  std::string text = uniform_terrain(fill);
  text[index] = c;
  return text;
}

TEST(BadInput, TerrainFilesAreCheckedCellByCell)
{
  const BadFile cases[] = {
    {"short map", "map.dat", uniform_terrain('1').substr(0, 7199),
     "^island: map\\.dat: ends after 7199 characters; 7200 are needed\n$"},
    {"short height", "height.dat", std::string(100, '2'),
     "^island: height\\.dat: ends after 100 characters; 7200 are needed\n$"},
    {"type beyond the tiles", "map.dat", with_char_at('1', 7 * 100 + 42, 'A'),
     "^island: map\\.dat: column 42, row 7: 'A' is not a tile type \\(0 to 9\\)\n$"},
    {"line break in the map", "map.dat", with_char_at('1', 100, '\n'),
     "^island: map\\.dat: column 0, row 1: a line break is not a tile type"},
    {"character below zero", "map.dat", with_char_at('1', 7199, ' '),
     "^island: map\\.dat: column 99, row 71: byte 0x20 is not a tile type"},
    {"negative height", "height.dat", with_char_at('3', 250, ','),
     "^island: height\\.dat: column 50, row 2: ',' gives a negative height\n$"},
    {"line break in the heights", "height.dat", with_char_at('3', 5099, '\n'),
     "^island: height\\.dat: column 99, row 50: a line break gives a negative height\n$"},
  };
  for (const BadFile &c : cases) {
    SCOPED_TRACE(c.name);
    DataDir data;
    reset_world();
    data.write(c.file, c.content);
    EXPECT_EXIT(load_terrain(), ExitedWithCode(2), c.message);
  }
}

TEST(BadInput, TileSetMustBeTallEnoughAndHoldTheSiteTile)
{
  struct { int w, h; const char *message; } cases[] = {
    {150, 27, "^island: tileset\\.bmp: 27 pixels high; a tile needs 28\n$"},
    {104, 28, "^island: tileset\\.bmp: holds 6 tiles; construction sites need a tile for type 6\n$"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.message);
    DataDir data;
    reset_world();
    data.write_tileset(c.w, c.h);
    data.write("map.dat", uniform_terrain('0'));
    EXPECT_EXIT(load_terrain(), ExitedWithCode(2), c.message);
  }
  DataDir data;
  reset_world();
  data.write("tileset.bmp", "BM not really a bitmap");
  EXPECT_EXIT(load_terrain(), ExitedWithCode(2), "^island: tileset\\.bmp: not a loadable BMP image\n$");
}

TEST(BadInput, EveryPictureAndTerrainFileMustBeThereBeforeTheWindowOpens)
{
  for (const char *name : {"tileset.bmp", "height.dat", "cfire03.bmp", "office.bmp", "surfie.bmp"}) {
    SCOPED_TRACE(name);
    DataDir data;
    data.remove(name);
    EXPECT_EXIT(check_data_files(), ExitedWithCode(2),
                std::string("^island: ") + name + ": cannot be read: No such file or directory\n$");
  }
  DataDir data;
  data.remove("animation.mp3");  // the music may be missing: the show runs on silently
  EXPECT_EXIT({ check_data_files(); exit(0); }, ExitedWithCode(0), "^$");
}

TEST(BadInput, SpriteThatIsNotABitmapStopsStartUpBeforeAnyImageIsUsed)
{
  DataDir data;
  reset_world();
  data.write("isldnce2.bmp", "not a picture at all");
  EXPECT_EXIT(load_sprites(), ExitedWithCode(2),
              "^island: isldnce2\\.bmp: missing or not a loadable BMP image\n$");
}

TEST(LoadSprites, FillsEveryReachableSlotInTableOrder)
{
  DataDir data;
  reset_world();
  memset(anims, 0, sizeof anims);
  load_sprites();
  EXPECT_EQ(actor_head->next, actor_tail);
  EXPECT_EQ(actor_tail->prev, actor_head);
  EXPECT_EQ(actor_head->prev, nullptr);
  EXPECT_EQ(actor_tail->next, nullptr);
  int loaded = 0;
  for (int kind = 0; kind < KIND_COUNT; kind++)
    for (int state = 0; state < STATE_COUNT; state++) {
      const ANIM &anim = anims[kind][state];
      for (int f = 0; f < ANIM_MAX_FRAMES; f++)
        EXPECT_EQ(anim.frames[f] != nullptr, f < anim.frame_count) << kind << "/" << state;
      loaded += anim.frame_count;
    }
  EXPECT_EQ(loaded, 30);
  struct { int kind, state, frames; } reachable[] = {
    {KIND_ISLANDER, STATE_IDLE, 1}, {KIND_ISLANDER, STATE_WALK, 4}, {KIND_ISLANDER, STATE_DANCE, 4},
    {KIND_SURFIE, STATE_IDLE, 1},   {KIND_SURFIE, STATE_WALK, 1},   {KIND_SURFIE, STATE_DANCE, 4},
    {KIND_SURFIE, STATE_SLEEP, 1},  {KIND_SUIT, STATE_IDLE, 1},     {KIND_SUIT, STATE_WALK, 1},
    {KIND_SUIT, STATE_DANCE, 4},    {KIND_TREE, STATE_IDLE, 1},     {KIND_CAMPFIRE, STATE_IDLE, 4},
    {KIND_UMBRELLA, STATE_IDLE, 1}, {KIND_OFFICE, STATE_IDLE, 1},   {KIND_HUT, STATE_IDLE, 1},
  };
  for (auto &r : reachable)
    EXPECT_EQ(anims[r.kind][r.state].frame_count, r.frames) << r.kind << "/" << r.state;
  // The surfie's idle and walk images are two loads of one file.
  EXPECT_NE(anims[KIND_SURFIE][STATE_IDLE].frames[0], anims[KIND_SURFIE][STATE_WALK].frames[0]);
  EXPECT_EQ(getpixel(anims[KIND_SURFIE][STATE_IDLE].frames[0], 2, 2),
            getpixel(anims[KIND_SURFIE][STATE_WALK].frames[0], 2, 2));
  EXPECT_NE(anims[KIND_ISLANDER][STATE_IDLE].frames[0], anims[KIND_ISLANDER][STATE_WALK].frames[0]);
}
