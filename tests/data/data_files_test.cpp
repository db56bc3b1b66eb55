// data_files_test.cpp -- the files in data/ hold what the show needs: terrain in the
// right shape, a tile for every type, loadable 24-bit sprites with a mask, and an
// island the starting cast, the sites and the camera path can all use. The island is
// the program's own, loaded headless, and walkers step by the program's own rule.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "actors.h"
#include "headless.h"
#include "show.h"
#include "terrain.h"

namespace {

const std::string data_dir = ISLAND_DATA_DIR;
const int COLS = MAP_COLS;
const int ROWS = MAP_ROWS;
const int MASK_16 = 0xF81F;  // makecol(255, 0, 255) in 5-6-5

std::string read_file(const std::string &name)
{
  std::ifstream in(data_dir + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files as text, and the grid the program's loader made of them.
struct Terrain {
  std::string types;
  std::string heights;

  int type(int x, int y) const { return ::terrain[x][y].type; }
  bool water(int x, int y) const { return type(x, y) == TYPE_WATER_A || type(x, y) == TYPE_WATER_B; }
  bool inside(int x, int y) const { return x >= 0 && x < COLS && y >= 0 && y < ROWS; }
  // The walkers' own rule, inside the grid.
  bool can_step(int fx, int fy, int tx, int ty) const
  {
    return inside(tx, ty) && ::can_step(&::terrain[fx][fy], &::terrain[tx][ty]);
  }
  // Every cell a walker starting at (x, y) can get to.
  std::set<std::pair<int, int>> reach(int x, int y) const
  {
    static const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
    std::set<std::pair<int, int>> seen{{x, y}};
    std::vector<std::pair<int, int>> todo{{x, y}};
    while (!todo.empty()) {
      auto [cx, cy] = todo.back();
      todo.pop_back();
      for (int d = 0; d < 4; d++) {
        int nx = cx + dx[d], ny = cy + dy[d];
        if (can_step(cx, cy, nx, ny) && seen.insert({nx, ny}).second)
          todo.push_back({nx, ny});
      }
    }
    return seen;
  }
};

struct CastMember {
  int x, y, kind;
};

class DataFiles : public ::testing::Test {
 protected:
  // The island as start-up loads it; a broken file ends the run with its one line.
  static void SetUpTestSuite()
  {
    terrain.types = read_file("map.dat");
    terrain.heights = read_file("height.dat");
    QUIET_OUTPUT quiet;
    start_headless();
    load_island(1);
  }

  // The show's own cast list, as its loader and populate() build it from data/.
  static std::vector<CastMember> cast()
  {
    std::vector<CastMember> members;
    for_each_actor([&](ACTOR *a) { members.push_back({a->x, a->y, a->kind}); });
    return members;
  }

  static bool terrain_ok() { return terrain.types.size() == 7200 && terrain.heights.size() == 7200; }

  static Terrain terrain;
};
Terrain DataFiles::terrain;

bool is_walker(int kind) { return kind == KIND_ISLANDER || kind == KIND_SURFIE || kind == KIND_SUIT; }

TEST_F(DataFiles, TerrainFilesAreOneLineOfCellsEach)
{
  ASSERT_EQ(terrain.types.size(), 7200u) << "map.dat";
  ASSERT_EQ(terrain.heights.size(), 7200u) << "height.dat";
  for (int i = 0; i < 7200; i++) {
    char t = terrain.types[i], h = terrain.heights[i];
    int x = i % COLS, y = i / COLS;
    ASSERT_TRUE(t >= '0' && t <= '9') << "map.dat column " << x << " row " << y << ": " << int(t);
    ASSERT_TRUE((h >= '0' && h <= '9') || h == '-') << "height.dat column " << x << " row " << y << ": " << int(h);
    // Water bobs and nothing else does: '-' under land would only give it a random height.
    EXPECT_EQ(h == '-', terrain.water(x, y)) << "column " << x << " row " << y;
  }
}

TEST_F(DataFiles, TilesetHasATileForEveryTypeInUseAndForSites)
{
  BITMAP *tileset = load_bitmap((data_dir + "/tileset.bmp").c_str(), NULL);
  ASSERT_NE(tileset, nullptr);
  EXPECT_GE(tileset->h, TILESET_MIN_HEIGHT);
  int count = tileset->w / TILE_STRIDE;
  EXPECT_GT(count, TYPE_SITE);
  ASSERT_TRUE(terrain_ok());
  for (char t : terrain.types)
    ASSERT_LT(t - '0', count) << "map.dat uses type " << t;
  for (int i = 0; i < count; i++)
    EXPECT_NE(getpixel(tileset, TILE_STRIDE * i + TILE_FACE, 0), MASK_16) << "tile " << i << " edge colour";
  destroy_bitmap(tileset);
}

TEST_F(DataFiles, EverySpriteTheShowLoadsIs24BitWithAMaskAndFramesMatch)
{
  for (int s = 0; s < sprite_set_count; s++) {
    const SPRITE_SET &set = sprite_sets[s];
    int width = -1, height = -1;
    for (int f = 0; f < set.frame_count; f++) {
      std::string name = set.files[f];
      SCOPED_TRACE(name);
      std::string bytes = read_file(name);
      ASSERT_GE(bytes.size(), 54u);
      EXPECT_EQ(bytes.substr(0, 2), "BM");
      EXPECT_EQ(uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8, 24) << "bits per pixel";
      EXPECT_EQ(bytes[30] | bytes[31] | bytes[32] | bytes[33], 0) << "compression";
      BITMAP *image = load_bitmap((data_dir + "/" + name).c_str(), NULL);
      ASSERT_NE(image, nullptr);
      int masked = 0;
      for (int y = 0; y < image->h; y++)
        for (int x = 0; x < image->w; x++)
          masked += getpixel(image, x, y) == MASK_16;
      EXPECT_GT(masked, 0) << "no transparent pixel";
      EXPECT_LT(masked, image->w * image->h) << "nothing drawn";
      if (is_walker(set.kind)) {
        // Characters stand on one 16-pixel cell.
        EXPECT_LE(image->w, 16);
        EXPECT_LE(image->h, 22);
      }
      // Frames of one set share a size, or the loop would jump about.
      if (width >= 0) {
        EXPECT_EQ(image->w, width);
        EXPECT_EQ(image->h, height);
      }
      width = image->w;
      height = image->h;
      destroy_bitmap(image);
    }
  }
}

TEST_F(DataFiles, CastStandsOnLandAndWalkersCanWander)
{
  ASSERT_TRUE(terrain_ok());
  for (const CastMember &m : cast()) {
    SCOPED_TRACE("kind " + std::to_string(m.kind) + " at " + std::to_string(m.x) + "," + std::to_string(m.y));
    ASSERT_TRUE(terrain.inside(m.x, m.y));
    EXPECT_FALSE(terrain.water(m.x, m.y));
    // Huts send out islanders on their own cell, so they need room to walk too.
    if (is_walker(m.kind) || m.kind == KIND_HUT) {
      EXPECT_GE(terrain.reach(m.x, m.y).size(), 300u) << "shut in";
    }
  }
}

TEST_F(DataFiles, EmittersMarkGroundWalkersReach)
{
  ASSERT_TRUE(terrain_ok());
  // (kind, half-width of the square it marks, cells of the square a walker must
  // be able to reach; for umbrellas only sand counts, since only sand takes shade)
  struct Rule {
    int kind, half, least;
  } rules[] = {{KIND_UMBRELLA, 8, 40}, {KIND_CAMPFIRE, 4, 40}};
  int checked = 0;
  for (const CastMember &m : cast()) {
    for (const Rule &r : rules) {
      if (m.kind != r.kind)
        continue;
      SCOPED_TRACE("kind " + std::to_string(m.kind) + " at " + std::to_string(m.x) + "," + std::to_string(m.y));
      auto reached = terrain.reach(m.x, m.y);
      int count = 0;
      for (int y = m.y - r.half; y <= m.y + r.half; y++)
        for (int x = m.x - r.half; x <= m.x + r.half; x++) {
          if (!reached.count({x, y}))
            continue;
          int t = terrain.type(x, y);
          count += m.kind != KIND_UMBRELLA || t == TYPE_SHADE_A || t == TYPE_SHADE_B;
        }
      EXPECT_GE(count, r.least);
      checked++;
    }
  }
  EXPECT_GE(checked, 8) << "four umbrellas and at least four campfires";
}

TEST_F(DataFiles, BuildingSitesAreOpenLandNearWalkers)
{
  ASSERT_TRUE(terrain_ok());
  std::set<std::pair<int, int>> roamed;
  for (const CastMember &m : cast())
    if (is_walker(m.kind) || m.kind == KIND_HUT)
      for (auto cell : terrain.reach(m.x, m.y))
        roamed.insert(cell);
  for (const OFFICE_EVENT &office : office_events) {
    const int site[] = {office.x, office.y};
    SCOPED_TRACE("site at " + std::to_string(site[0]) + "," + std::to_string(site[1]));
    for (int y = site[1]; y < site[1] + OFFICE_SITE_SIZE; y++)
      for (int x = site[0]; x < site[0] + OFFICE_SITE_SIZE; x++) {
        ASSERT_TRUE(terrain.inside(x, y));
        EXPECT_FALSE(terrain.water(x, y));
      }
    // The finished office turns walkers in the 15 x 15 square round its middle into suits.
    int cx = site[0] + 1, cy = site[1] + 1, near = 0;
    for (int y = cy - 7; y <= cy + 7; y++)
      for (int x = cx - 7; x <= cx + 7; x++)
        near += roamed.count({x, y}) > 0;
    EXPECT_GE(near, 100);
  }
}

TEST_F(DataFiles, EveryCameraViewFitsTheMapAndShowsLand)
{
  ASSERT_TRUE(terrain_ok());
  int views = 0;
  for (int i = 0; i < CAMERA_PATH_SIZE && camera_path[i].x != -1; i++, views++) {
    int sx = camera_path[i].x, sy = camera_path[i].y;
    SCOPED_TRACE("view " + std::to_string(i) + " at " + std::to_string(sx) + "," + std::to_string(sy));
    ASSERT_TRUE(sx >= 0 && sx <= COLS - VIEW_COLS && sy >= 0 && sy <= ROWS - VIEW_ROWS);
    int land = 0;
    for (int y = sy; y < sy + VIEW_ROWS; y++)
      for (int x = sx; x < sx + VIEW_COLS; x++)
        land += !terrain.water(x, y);
    EXPECT_GE(land, VIEW_COLS * VIEW_ROWS / 4) << "mostly sea";
  }
  EXPECT_GT(views, 0);
}

}  // namespace
