// bad_input_test.cpp -- broken data files end start-up with one clear line and status 2.
#include <allegro.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "actors.h"
#include "fixture.h"
#include "show.h"
#include "terrain.h"

using testing::ExitedWithCode;

// Damages, removes or replaces data files and checks how start-up answers. DataDir gives a test
// its data folder, write and remove alter a file in it, and reset_world puts the show back to its
// start before a loader runs. EXPECT_EXIT runs the loader in a child process, so its exit or crash
// does not end the test run, and matches the child's status and its standard error; patterns
// anchored at both ends allow nothing besides the expected line.
static void load_terrain()
{
  load_tileset();
  alloc_map();
  load_map();
}

TEST(BadInput, TileSetMustBeTallEnoughAndHoldTheSiteTile)
{
  // Types count from 0, so type 6 needs a seventh tile and a set of 6 is one short. The first case
  // fails on its height, one row short of 28.
  struct { int w, h; const char *message; } cases[] = {
    {150, 27, "^island: tileset\\.bmp: 27 pixels high; a tile needs 28\n$"},
    {104, 28, "^island: tileset\\.bmp: holds 6 tiles; construction sites need a tile for type 6\n$"},
    {20, 28, "^island: tileset\\.bmp: holds 1 tile; construction sites need a tile for type 6\n$"},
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
  EXPECT_EXIT(load_terrain(), ExitedWithCode(2), "^island: tileset\\.bmp: BMP header cut short\n$");
}

TEST(BadInput, EveryPictureAndTerrainFileMustBeThereBeforeTheWindowOpens)
{
  // A new DataDir in each round restores the folder, so one file is missing at a time.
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

// Every picture and terrain file in place of which a FIFO, a directory or a
// socket stands is refused at once, before anything waits on it.
TEST(BadInput, DataFilesMustBeRegularFiles)
{
  struct { const char *name; const char *kind; const char *message; } cases[] = {
    {"map.dat", "fifo", "is not a regular file"},
    {"height.dat", "fifo", "is not a regular file"},
    {"tileset.bmp", "fifo", "is not a regular file"},
    {"cfire03.bmp", "fifo", "is not a regular file"},
    {"map.dat", "directory", "is a directory"},
    {"tileset.bmp", "directory", "is a directory"},
    {"office.bmp", "socket", "is not a regular file"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as a " + c.kind);
    DataDir data;
    // mkfifo, mkdir and bind fail on a path that exists, so the regular file goes first.
    data.remove(c.name);
    std::string path = data.path + "/" + c.name;
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (std::string(c.kind) == "directory") {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else {
      int sock = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(bind(sock, (sockaddr *)&address, sizeof address), 0);
      // The socket's entry in the folder outlives the descriptor, and the entry is what the check
      // must notice.
      close(sock);
    }
    std::string expected = std::string("^island: ") + c.name + ": " + c.message + "\n$";
    // Opening a FIFO for reading waits for a writer, so a check that opened the file first would
    // hang here.
    EXPECT_EXIT(check_data_files(), ExitedWithCode(2), expected);
    // The loaders say the same when the file is swapped after the check.
    reset_world();
    // Reaching exit(0) means that the loader took the file, which fails the test on the status.
    EXPECT_EXIT(
        {
          if (std::string(c.name) == "map.dat" || std::string(c.name) == "height.dat")
            load_terrain();
          else if (std::string(c.name) == "tileset.bmp")
            load_tileset();
          else
            load_sprites();
          exit(0);
        },
        ExitedWithCode(2), expected);
  }
}

static std::string read_file(const std::string &path)
{
  std::string bytes;
  FILE *file = fopen(path.c_str(), "rb");
  char chunk[4096];
  for (size_t n; file != NULL && (n = fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.append(chunk, n);
  if (file != NULL)
    fclose(file);
  return bytes;
}

static void put32(std::string &bytes, int at, uint32_t value)
{
  // Writes the low byte first, as BMP stores its numbers: 1025 becomes 1, 4, 0, 0. The four bytes
  // must already exist, since nothing is appended.
  for (int i = 0; i < 4; i++)
    bytes[at + i] = (char)(value >> (8 * i));
}

// The picture loader trusts a BMP header: these would crash it or load garbage.
TEST(BadInput, PicturesTheLoaderCannotReadSafelyAreRefused)
{
  DataDir data;
  const std::string good = read_file(data.path + "/isldnce2.bmp");  // 6 x 8, 24 bits, 54-byte header
  // A row of 6 pixels takes 18 bytes and is padded to 20, so 8 rows and the header make 214 bytes,
  // the figure the cut-short case expects.
  ASSERT_EQ(good.size(), 54u + 8 * 20);
  struct {
    const char *name;
    std::string bytes;
    const char *message;
  } cases[] = {
    {"no picture", "not a picture at all", "not a BMP image"},
    {"header cut short", "BM not really a bitmap", "BMP header cut short"},
    {"unknown header", good, "BMP header of an unknown kind"},
    {"huge width", good, "BMP size 2147483647 x 8 is out of range"},
    {"no rows", good, "BMP size 6 x 0 is out of range"},
    {"odd depth", good, "BMP with 13 bits per pixel"},
    {"run-length coded", good, "compressed BMP images \\(method 1\\) are not supported"},
    {"pixels cut short", good.substr(0, 120), "BMP pixel data cut short: 120 bytes, 214 needed"},
    {"pixels inside the header", good, "BMP pixel data overlaps its header"},
    {"taller than a sprite may be", good, "BMP size 6 x 1025 is too large; at most 1024 x 1024 pixels"},
    {"2 GB of pixels", good, "BMP size 30000 x 30000 is too large; at most 1024 x 1024 pixels"},
  };
  // These patches address the table by index, so a row put in or moved needs them renumbered.
  // Offset 10 holds where the pixels start, 14 the header's size, 18 the width, 22 the height, 28
  // the depth and 30 the compression.
  put32(cases[2].bytes, 14, 20);
  put32(cases[3].bytes, 18, 0x7fffffff);
  put32(cases[4].bytes, 22, 0);
  cases[5].bytes[28] = 13;
  put32(cases[6].bytes, 30, 1);
  put32(cases[8].bytes, 10, 20);
  put32(cases[9].bytes, 22, 1025);
  put32(cases[10].bytes, 18, 30000);
  put32(cases[10].bytes, 22, 30000);
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_world();
    data.write("isldnce2.bmp", c.bytes);
    EXPECT_EXIT(load_sprites(), ExitedWithCode(2),
                std::string("^island: isldnce2\\.bmp: ") + c.message + "\n$");
  }
}

// The headers image editors write by default (V4, V5) are not read by the
// loader: the message says what to do instead.
TEST(BadInput, V4AndV5HeadersGetAMessageThatSaysWhatToDo)
{
  DataDir data;
  const std::string good = read_file(data.path + "/isldnce2.bmp");
  for (int header : {108, 124}) {
    SCOPED_TRACE(header);
    // Stretches the 40-byte header with zeros, 68 for V4 and 84 for V5; the patches after it then
    // correct file size and pixel offset, for V4 to 282 and 122. That leaves the header's kind as
    // the reason to refuse it.
    std::string bytes = good.substr(0, 54) + std::string(header - 40, '\0') + good.substr(54);
    put32(bytes, 2, (uint32_t)bytes.size());
    put32(bytes, 10, 14 + header);
    put32(bytes, 14, header);
    data.write("isldnce2.bmp", bytes);
    reset_world();
    EXPECT_EXIT(load_sprites(), ExitedWithCode(2),
                std::string("^island: isldnce2\\.bmp: BMP with a ") + (header == 108 ? "V4" : "V5") +
                    " header: save it as a plain 24-bit BMP \\(BITMAPINFOHEADER\\)\n$");
  }
}

// The tile set's ceiling is wider than a sprite's, and checked before the loader allocates.
TEST(BadInput, AnOversizedTileSetIsRefusedFromItsHeader)
{
  DataDir data;
  reset_world();
  data.write_tileset(150, 28);
  std::string bytes = read_file(data.path + "/tileset.bmp");
  put32(bytes, 18, 16385);  // the header alone: the rows are not there
  data.write("tileset.bmp", bytes);
  // The rows in the file fit a width of 150, so getting this message rather than one about missing
  // pixels shows that size is checked first.
  EXPECT_EXIT(load_tileset(), ExitedWithCode(2),
              "^island: tileset\\.bmp: BMP size 16385 x 28 is too large; at most 16384 x 1024 pixels\n$");
  // Width goes back to 150 so that the height, one over the limit, is the only size out of range.
  put32(bytes, 18, 150);
  put32(bytes, 22, 1025);
  data.write("tileset.bmp", bytes);
  EXPECT_EXIT(load_tileset(), ExitedWithCode(2),
              "^island: tileset\\.bmp: BMP size 150 x 1025 is too large; at most 16384 x 1024 pixels\n$");
}

// Whatever a damaged header says, start-up either loads the picture or refuses it in one line.
TEST(BadInput, DamagedPicturesNeverCrashTheLoader)
{
  DataDir data;
  const std::string good = read_file(data.path + "/office.bmp");
  srand(1234);
  for (int round = 0; round < 60; round++) {
    std::string bytes = good;
    // One to six bytes change within the first 60, which takes in the header and the start of the
    // pixels; a byte may be hit twice.
    for (int flips = 1 + rand() % 6; flips > 0; flips--)
      bytes[rand() % 60] = (char)(rand() % 256);
    if (round % 4 == 3)
      bytes.resize(rand() % bytes.size());
    data.write("office.bmp", bytes);
    reset_world();
    // Drawing after the load makes the child read the pixels, so a bitmap that is accepted but
    // unusable can show up too. A child killed by a signal fails WIFEXITED, while both loading (0)
    // and refusing (2) pass.
    EXPECT_EXIT(
        {
          load_sprites();
          BITMAP *office = anims[KIND_OFFICE][STATE_IDLE].frames[0];
          draw_sprite(buffer, office, 3, 3);
          exit(0);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2); },
        "^(island: office\\.bmp: [^\n]*\n)?$")
        << "round " << round;
  }
}

TEST(LoadSprites, FillsEveryReachableSlotInTableOrder)
{
  DataDir data;
  reset_world();
  // Clears what an earlier load left, so that a frame found below comes from this load.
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
  // The frame counts in the table below add up to 30 as well, so the two checks together leave no
  // room for a frame in another slot.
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

// Whatever bytes the terrain files hold, start-up either draws the island or refuses them in one line.
TEST(BadInput, DamagedTerrainNeverCrashesTheLoaderOrTheRenderer)
{
  DataDir data;
  srand(99);
  for (int round = 0; round < 40; round++) {
    std::string map = uniform_terrain('1'), heights = uniform_terrain('3');
    for (int hits = rand() % 40; hits > 0; hits--) {
      // The map receives digits only; the heights get any byte in odd rounds and printable
      // characters, 32 to 126, in even ones.
      map[rand() % 7200] = (char)('0' + rand() % 10);
      heights[rand() % 7200] = (char)(round % 2 ? rand() % 256 : ' ' + rand() % 95);
    }
    if (round % 5 == 4)
      map.resize(rand() % 7200);
    data.write("map.dat", map);
    data.write("height.dat", heights);
    reset_world();
    EXPECT_EXIT(
        {
          freopen("/dev/null", "w", stdout);
          load_terrain();
          for (int view = 0; view < 12; view++) {
            // The twelve views step from (0, 0) to (80, 57), the last position where a view of 20
            // by 15 cells fits the grid; view 5, for example, is at (36, 25).
            scroll_x = view * 80 / 11;
            scroll_y = view * 57 / 11;
            draw_terrain();
          }
          exit(0);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2); },
        "^(island: (map|height)\\.dat: [^\n]*\n)?$")
        << "round " << round;
  }
}
