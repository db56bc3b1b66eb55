// startup.cpp -- the clock and camera globals, library start-up, the 60 Hz clock and the graphics mode.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "actors.h"
#include "credits.h"
#include "data.h"
#include "options.h"
#include "present.h"
#include "show.h"
#include "sound.h"
#include "terrain.h"
#include "trace.h"

std::atomic<int32_t> close_requested{0};

static const char *const terrain_files[] = {TILESET_FILE, MAP_FILE, HEIGHT_FILE};

// Two seconds of tries at a display that turns the program away.
static const int LIBRARY_TRIES = 20;

// Every global of the show at its value before start-up: what start-up itself,
// the tests and the benchmarks begin from. buffer and screen stay: they come
// with the display.
void reset_show()
{
  reset_clock();
  close_requested = 0;
  reset_stop_signal();
  reset_present();
  reset_keys();
  reset_timeline();
  reset_camera();
  reset_terrain();
  reset_actors();
  reset_credits();
}

// Runs on the library's thread; the main loop ends the show as it does for Esc.
static void close_button()
{
  close_requested.store(1);
}

void init_timer()
{
  install_int_ex(timer_tick, BPS_TO_TIMER(TICKS_PER_SECOND));
  // Seeded here, with the clock, because the terrain loader draws the water's
  // bob from rand and must find it seeded.
  srand(time(NULL));
}

void init_video()
{
  // 16 bits in every mode: the library converts to the display's own depth.
  set_color_depth(16);
  if (set_video_mode(&options) != 0) {
    printf("Video Error: %s", allegro_error);
    exit(1);
  }
}

// A display that is there can still turn a connection away for a moment: a busy
// X server with its queue of waiting clients full answers "try again". So while a
// display is named, the library gets a few more tries, a tenth of a second apart.
static int start_library()
{
  for (int tries = 1;; tries++) {
    if (allegro_init() == 0)
      return 0;
    const char *display = getenv("DISPLAY");
    if (display == NULL || display[0] == '\0' || tries == LIBRARY_TRIES)
      return -1;
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
}

void init_system()
{
  name_window();
  // Without a display no system driver starts, and installing the timer or the
  // keyboard would then crash. Come up bare instead: setting the graphics mode
  // fails there and reports it the usual way, with status 1.
  if (start_library() != 0) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    init_video();
  }
  // The library's start-up put in its own handlers, which shut it down under
  // the running loop; ours only ask the loop to end.
  catch_stop_signals();
  install_timer();
  install_keyboard();
  set_close_button_callback(close_button);
  init_timer();
  init_video();
  // The images need the graphics mode set; load_sprites also makes the empty actor list.
  load_sprites();
}

static void check_readable(const char *name)
{
  const char *why;
  FILE *file = open_data_file(name, &why);
  if (file == NULL)
    bad_input(name, "%s", why);
  fclose(file);
}

// A picture's header, read before a window opens; the loader reads it again.
static void check_picture(const char *name, int max_width, int max_height)
{
  const char *fault = bmp_fault(name, max_width, max_height);
  if (fault != NULL)
    bad_input(name, "%s", fault);
}

// A broken install should fail before a window opens: every picture and
// terrain file must at least be there, a regular file, and readable, and every
// picture's header sound and within its size. The music may be missing.
void check_data_files()
{
  for (const char *name : terrain_files)
    check_readable(name);
  check_picture("tileset.bmp", TILESET_MAX_WIDTH, TILESET_MAX_HEIGHT);
  for (int set = 0; set < sprite_set_count; set++)
    for (int frame = 0; frame < sprite_sets[set].frame_count; frame++) {
      check_readable(sprite_sets[set].files[frame]);
      check_picture(sprite_sets[set].files[frame], SPRITE_MAX_SIDE, SPRITE_MAX_SIDE);
    }
}

// The island after the sprites: the tile set, the grid and its files, the cast.
void load_world()
{
  load_tileset();
  alloc_map();
  load_map();
  populate();
}

// Everything before the main loop, in order: the trace's way out, the data
// folder and its check, the library, the terrain and the cast, the first frame, the music
// and the first credits page.
void start_show()
{
  init_trace();
  reset_show();
  enter_data_dir(installed_data_dir);
  check_data_files();
  init_system();
  load_world();
  buffer = create_bitmap(FRAME_WIDTH, FRAME_HEIGHT);
  draw_terrain();
  FSOUND_Init(44100, 512, 0);
  FSOUND_Stream_Play(0, FSOUND_Stream_Open(MUSIC_FILE, FSOUND_2D, 0, 0));
  set_credits_page(1);
}
