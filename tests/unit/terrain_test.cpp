// terrain_test.cpp -- the terrain loaders, the tile cutting, the cell renderer and bad terrain input.
#include <allegro.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.h"
#include "show.h"
#include "terrain.h"

using testing::ExitedWithCode;

// ---- loading ----

static std::string terrain_with(char fill, std::vector<std::pair<int, char>> cells)
{
  std::string text = uniform_terrain(fill);
  for (auto &c : cells)
    text[c.first] = c.second;
  return text;
}

TEST(LoadMap, ConvertsHeightCharactersAndEchoesTheFile)
{
  DataDir data;
  reset_world();
  load_tileset();
  // Column 3 of row 0, columns 1 and 2 of row 1, column 99 of row 71.
  std::string heights = terrain_with('4', {{3, '0'}, {101, '9'}, {102, '.'}, {7199, '0'}});
  data.write("height.dat", heights);
  data.write("map.dat", terrain_with('1', {{5, '9'}, {100, '6'}}));

  std::string echo = trace_of([] { load_map(); });

  std::string expected;
  for (int row = 0; row < 72; row++)
    expected += heights.substr(row * 100, 100) + "\n";
  EXPECT_EQ(echo, expected);
  struct { int x, y, type, height; } cases[] = {
    {3, 0, 1, 8},    // "0" is 8, not 0
    {1, 1, 1, 44},   // "9" is 44
    {2, 1, 1, 0},    // "." is 4 * -2 + 8
    {0, 0, 1, 24},   // "4"
    {99, 71, 1, 8},  // the last character of the file
    {5, 0, 9, 24},   // type from "map.dat"
    {0, 1, 6, 24},   // a site read from the file does not rise
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.x << "," << c.y);
    EXPECT_EQ(cell(c.x, c.y).type, c.type);
    EXPECT_EQ(cell(c.x, c.y).height, c.height);
    EXPECT_EQ(cell(c.x, c.y).low, 0);
    EXPECT_EQ(cell(c.x, c.y).high, 0);
    EXPECT_EQ(cell(c.x, c.y).drift, 0);
    EXPECT_EQ(cell(c.x, c.y).target_height, 0);
    EXPECT_EQ(cell(c.x, c.y).influence, 0);
  }
}

TEST(LoadMap, DashAndSlashMakeBobbingCellsFromFourDrawsInOrder)
{
  DataDir data;
  reset_world();
  load_tileset();
  data.write("map.dat", terrain_with('4', {{0, '0'}}));
  data.write("height.dat", terrain_with('2', {{0, '-'}, {1, '/'}}));

  for (unsigned seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    srand(seed);
    int draws[9];
    for (int &d : draws)
      d = rand();
    srand(seed);
    trace_of([] { load_map(); });
    for (int c = 0; c < 2; c++) {
      const int *r = draws + 4 * c;
      EXPECT_EQ(cell(c, 0).height, 8 + r[0] % 4);
      EXPECT_EQ(cell(c, 0).high, 12 + r[1] % 4);
      EXPECT_EQ(cell(c, 0).low, 8 - r[2] % 4);
      EXPECT_EQ(cell(c, 0).drift, r[3] % 50 > 24 ? -1 : 1);
      EXPECT_LE(cell(c, 0).low, cell(c, 0).height);
      EXPECT_LT(cell(c, 0).height, cell(c, 0).high);
    }
    // A "-" under land still draws a height and keeps it: only water bobs.
    EXPECT_EQ(cell(0, 0).type, 0);
    EXPECT_EQ(cell(2, 0).height, 16);
    EXPECT_EQ(rand(), draws[8]) << "exactly four draws per bobbing cell";
  }
}

// Every fault the terrain files can have, and a file set that is accepted: read_terrain
// must hand each back, and start-up must end on each with its one line.
struct TERRAIN_CASE {
  const char *name;
  int tiles;
  bool map_missing, heights_missing;
  std::string map, heights;
  const char *file, *message;  // file nullptr: accepted
  int echoed;                  // height characters echoed before the fault
  bool in_a_row;               // a cell's fault: it is echoed, its row's line end is not
};

static const std::vector<TERRAIN_CASE> &terrain_cases()
{
  static const std::string map = uniform_terrain('1');
  static const std::string heights = terrain_with('3', {{0, '-'}, {7199, '9'}});
  static const std::vector<TERRAIN_CASE> cases = {
    {"accepted", 10, false, false, map, heights, nullptr, "", 7200, false},
    {"type past the tiles", 10, false, false, terrain_with('1', {{150, ':'}}), heights, "map.dat",
     "column 50, row 1: ':' is not a tile type (0 to 9)", 151, true},
    {"letter for a type", 10, false, false, terrain_with('1', {{7 * 100 + 42, 'A'}}), heights, "map.dat",
     "column 42, row 7: 'A' is not a tile type (0 to 9)", 743, true},
    {"line break in the map", 10, false, false, terrain_with('1', {{100, '\n'}}), heights, "map.dat",
     "column 0, row 1: a line break is not a tile type (0 to 9)", 101, true},
    {"character below zero", 10, false, false, terrain_with('1', {{7199, ' '}}), heights, "map.dat",
     "column 99, row 71: byte 0x20 is not a tile type (0 to 9)", 7200, true},
    {"negative height", 10, false, false, map, terrain_with('3', {{0, '-'}, {250, ','}}), "height.dat",
     "column 50, row 2: ',' is not a height ('-', or '.' and above)", 251, true},
    {"line break in the heights", 10, false, false, map, terrain_with('3', {{5099, '\n'}}), "height.dat",
     "column 99, row 50: a line break is not a height ('-', or '.' and above)", 5100, true},
    {"space in the heights", 10, false, false, map, terrain_with('3', {{1, ' '}}), "height.dat",
     "column 1, row 0: byte 0x20 is not a height ('-', or '.' and above)", 2, true},
    {"high byte in the heights", 10, false, false, map, terrain_with('3', {{2, '\x80'}}), "height.dat",
     "column 2, row 0: byte 0x80 is not a height ('-', or '.' and above)", 3, true},
    {"short map", 10, false, false, map.substr(0, 120), heights, "map.dat",
     "ends after 120 characters; 7200 are needed", 120, false},
    {"map one short", 10, false, false, map.substr(0, 7199), heights, "map.dat",
     "ends after 7199 characters; 7200 are needed", 7199, false},
    {"short heights", 10, false, false, map, heights.substr(0, 120), "height.dat",
     "ends after 120 characters; 7200 are needed", 120, false},
    {"no map file", 10, true, false, map, heights, "map.dat", "cannot be read", 0, false},
    {"no height file", 10, false, true, map, heights, "height.dat", "cannot be read", 0, false},
    {"no files at all", 10, true, true, map, heights, "map.dat", "cannot be read", 0, false},
    {"tile set first", 6, false, false, map, heights, "tileset.bmp",
     "holds 6 tiles; construction sites need a tile for type 6", 0, false},
  };
  return cases;
}

// The first cells of a height file as the echo shows them.
static std::string echo_of(const TERRAIN_CASE &c)
{
  std::string echo;
  for (int i = 0; i < c.echoed; i++) {
    echo += c.heights[i];
    if ((i + 1) % MAP_COLS == 0 && !(c.in_a_row && i == c.echoed - 1))
      echo += '\n';
  }
  return echo;
}

// read_terrain hands the first fault back instead of ending the program; what it
// echoed up to there is exactly what load_map leaves in the trace before it exits.
TEST(ReadTerrain, StopsAtTheFirstFaultAfterEchoingTheCellsReadSoFar)
{
  for (const TERRAIN_CASE &c : terrain_cases()) {
    SCOPED_TRACE(c.name);
    reset_world();
    tile_count = (int16_t)c.tiles;
    FILE *map_file = c.map_missing ? nullptr : fmemopen((void *)c.map.data(), c.map.size(), "r");
    FILE *height_file = c.heights_missing ? nullptr : fmemopen((void *)c.heights.data(), c.heights.size(), "r");
    TERRAIN_FAULT fault;
    std::string echo = trace_of([&] { fault = read_terrain(map_file, height_file); });
    if (map_file)
      fclose(map_file);
    if (height_file)
      fclose(height_file);
    EXPECT_EQ(echo, echo_of(c));
    if (c.file == nullptr) {
      EXPECT_EQ(fault.file, nullptr) << fault.message;
      EXPECT_EQ(cell(99, 71).height, 44);
    } else {
      ASSERT_NE(fault.file, nullptr);
      EXPECT_STREQ(fault.file, c.file);
      EXPECT_STREQ(fault.message, c.message);
    }
  }
}

// As a regular expression matches it literally.
static std::string literally(const std::string &text)
{
  std::string out;
  for (char ch : text) {
    if (std::string(".[]{}()*+?^$|\\").find(ch) != std::string::npos)
      out += '\\';
    out += ch;
  }
  return out;
}

// The same faults from the files on disk, through start-up's own loaders.
TEST(BadInput, TerrainFilesAreCheckedCellByCell)
{
  for (const TERRAIN_CASE &c : terrain_cases()) {
    if (c.file == nullptr)
      continue;
    SCOPED_TRACE(c.name);
    DataDir data;
    reset_world();
    data.write_tileset(TILE_STRIDE * c.tiles, TILESET_MIN_HEIGHT);
    data.write("map.dat", c.map);
    data.write("height.dat", c.heights);
    if (c.map_missing)
      data.remove("map.dat");
    if (c.heights_missing)
      data.remove("height.dat");
    // From disk the loader adds the system's reason to a file it cannot open.
    std::string message = c.message;
    if (c.map_missing || c.heights_missing)
      message += ": No such file or directory";
    EXPECT_EXIT(
        {
          load_tileset();
          alloc_map();
          load_map();
        },
        ExitedWithCode(2), "^island: " + literally(c.file) + ": " + literally(message) + "\n$");
  }
}

TEST(LoadTileset, CutsFifteenPixelTilesAndDropsTheLeftoverColumns)
{
  DataDir data;
  reset_world();
  data.write_tileset(104, 30);
  load_tileset();
  ASSERT_EQ(tile_count, 6);
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    ASSERT_EQ(tiles[i].top->w, 14);
    ASSERT_EQ(tiles[i].side->h, 14);
    EXPECT_EQ(getpixel(tiles[i].top, 0, 0), tile_face_color(i));
    EXPECT_EQ(getpixel(tiles[i].top, 13, 13), tile_face_color(i));
    EXPECT_EQ(getpixel(tiles[i].side, 0, 0), tile_wall_color(i, 0));
    EXPECT_EQ(getpixel(tiles[i].side, 13, 13), tile_wall_color(i, 13));
    EXPECT_EQ(tiles[i].edge_color, tile_edge_color(i));
  }
}

// ---- the renderer ----

struct CellRows {
  int h;
  int outline_top;                // relative to Y, the top row of the cell's place
  std::vector<int> whole_starts;  // rows where whole wall copies start
  int partial_rows;               // rows of the wall image shown at the bottom
};

// The cell under test stands in column 5, row 10 of a view of flat cells of type 1.
static const int CX = 5, CY = 10, X = 16 * CX, Y = 16 * CY;

static void draw_single_cell(int h)
{
  reset_world();
  for (int x = 0; x < map_cols; x++)
    for (int y = 0; y < map_rows; y++)
      cell(x, y) = MAP_CELL{1, 0, 0, 0, 0, 0, 0};
  cell(CX, CY).type = 2;
  cell(CX, CY).height = (int16_t)h;
  draw_terrain();
}

TEST(DrawTerrain, LiftsTheFaceAndStacksTheWallByHeight)
{
  const CellRows table[] = {
    {0, 0, {}, 0},
    {8, -8, {}, 8},
    {13, -13, {}, 13},
    {14, -14, {2}, 0},
    {16, -16, {0}, 2},
    {44, -44, {-28, -14, 0}, 2},
    {72, -72, {-56, -42, -28, -14, 0}, 2},
  };
  for (const CellRows &c : table) {
    SCOPED_TRACE(testing::Message() << "height " << c.h);
    draw_single_cell(c.h);
    int top = Y + c.outline_top;
    std::vector<int> inside(Y + 16, -1), edge(Y + 16, -1);  // expected colour by row, -1 unchecked
    inside[top] = inside[top + 15] = tile_edge_color(2);
    for (int row = top + 1; row <= top + 14; row++)
      inside[row] = tile_face_color(2);
    for (int row = top; row <= Y + 15; row++)
      edge[row] = tile_edge_color(2);
    for (int start : c.whole_starts)
      for (int k = 0; k < 14; k++)
        inside[Y + start + k] = tile_wall_color(2, k);
    for (int k = 0; k < c.partial_rows; k++)
      inside[Y + 16 - c.partial_rows + k] = tile_wall_color(2, k);
    for (int row = top; row <= Y + 15; row++) {
      SCOPED_TRACE(testing::Message() << "row Y" << row - Y);
      ASSERT_NE(inside[row], -1) << "every row of the cell's column is painted";
      EXPECT_EQ(getpixel(buffer, X + 7, row), inside[row]);
      EXPECT_EQ(getpixel(buffer, X, row), edge[row]);
      EXPECT_EQ(getpixel(buffer, X + 15, row), edge[row]);
    }
    // Beside it: the flat neighbours, untouched.
    EXPECT_EQ(getpixel(buffer, X - 8, Y - 8), tile_face_color(1));
    EXPECT_EQ(getpixel(buffer, X + 16 + 7, Y + 7), tile_face_color(1));
    // The row below starts on Y + 16 and paints over the last edge-line row.
    EXPECT_EQ(getpixel(buffer, X, Y + 16), tile_edge_color(1));
    // The frame reaches the screen whole.
    for (int row = 0; row < 240; row += 7)
      ASSERT_EQ(getpixel(screen, X + 7, row), getpixel(buffer, X + 7, row));
  }
}

TEST(DrawTerrain, RepaintsTheWholePictureFromTheCameraCell)
{
  reset_world();
  for (int x = 0; x < map_cols; x++)
    for (int y = 0; y < map_rows; y++)
      cell(x, y) = MAP_CELL{(int16_t)((x + y) % 10), 0, 0, 0, 0, 0, 0};
  clear_to_color(buffer, makecol(1, 2, 3));
  scroll_x = 80;
  scroll_y = 57;
  draw_terrain();
  // Every cell in view paints its own 16 x 16 place: no pixel of the old frame survives.
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++)
      ASSERT_NE(getpixel(screen, x, y), makecol(1, 2, 3)) << x << "," << y;
  // The top-left cell of the view is the camera cell (80, 57), of type 7.
  EXPECT_EQ(getpixel(screen, 5, 5), tile_face_color((80 + 57) % 10));
  EXPECT_EQ(getpixel(screen, 319 - 5, 239 - 5), tile_face_color((99 + 71) % 10));
}

TEST(DrawTerrain, RaisedCellsOfTheTopRowAreCutAtThePictureEdge)
{
  reset_world();
  cell(0, 0).height = 44;
  cell(0, 15).height = 44;  // the row below the view is never drawn
  draw_terrain();
  // Its face is above the picture; the third whole wall copy starts on row 0.
  EXPECT_EQ(getpixel(screen, 7, 0), tile_wall_color(0, 0));
  EXPECT_EQ(getpixel(screen, 7, 239), tile_wall_color(0, 7)) << "the last row in view ends the picture";
}
