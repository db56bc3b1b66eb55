// show.h -- start-up, the 60 Hz clock, the main loop, the timeline and the keys.
#pragma once
#include <atomic>
#include <csignal>
#include <cstdint>

enum {
  TICKS_PER_SECOND = 60,
  WORLD_UPDATE_TICKS = 3,  // a world update needs this many ticks since the last
  KEY_REPEAT_TICKS = 4,    // ticks between two camera steps of a held arrow key
  CAMERA_PATH_SIZE = 200
};

// Indices of key_delay.
enum { DELAY_LEFT = 0, DELAY_RIGHT = 1, DELAY_UP = 2, DELAY_DOWN = 3 };

typedef struct WAYPOINT {
  int32_t x;  // column that becomes scroll_x; -1 ends the path
  int32_t y;  // row that becomes scroll_y
} WAYPOINT;

extern std::atomic<int32_t> tick_counter;  // ticks delivered by the timer, not yet processed
extern std::atomic<int32_t> close_requested;  // 1 once the window's close button was clicked
extern volatile sig_atomic_t stop_signal;  // INT, TERM, HUP or QUIT once one asked the show to end, else 0
extern int32_t show_tick;      // ticks processed since the clock was installed (60 a second)
extern int16_t sim_ticks;      // ticks processed since the last world update
extern int32_t key_delay[4];   // repeat delays in ticks: left, right, up, down
extern const WAYPOINT camera_path[CAMERA_PATH_SIZE];

// The two office blocks: when the timeline starts each one, on which 3 x 3 site
// (top-left cell), and where it puts the camera to watch it rise.
enum { OFFICE_COUNT = 2, OFFICE_SITE_SIZE = 3 };
typedef struct OFFICE_EVENT {
  int32_t tick;
  int32_t x, y;            // top-left cell of the site
  int32_t view_x, view_y;  // camera position set on the same tick
} OFFICE_EVENT;
extern const OFFICE_EVENT office_events[OFFICE_COUNT];
extern int32_t waypoint_index; // entry the camera last jumped to

// The data folder: the working directory when it holds map.dat or height.dat,
// otherwise installed_data_dir, fixed at build time. data_dir_to_enter returns the
// folder to change to, or nullptr to stay; enter_data_dir changes to it, and ends
// the program as for a broken data file (status 2) when it cannot.
extern const char *const installed_data_dir;  // absolute path, e.g. /usr/share/games/island
const char *data_dir_to_enter(const char *installed);
void enter_data_dir(const char *installed);

// Start-up: start_show runs all of it, in order.
void start_show();
void reset_show();  // every global of every subsystem at its start value
void load_world();
void init_system();
void init_timer();
void init_video();
void timer_tick();
void check_data_files();

// The main loop: one pass; returns 0 when Esc, the close button or a signal ends the show.
int main_loop_pass();

// The signals that end the show like Esc. main blocks them before any thread
// starts, so that only the main thread takes them; the library's start-up puts
// in handlers of its own, which catch_stop_signals then replaces; main
// unblocks them once start-up is done.
void block_stop_signals();
void catch_stop_signals();
void unblock_stop_signals();

// Each subsystem of the show resets its own globals; reset_show calls them all.
void reset_clock();
void reset_keys();
void reset_timeline();
void reset_stop_signal();

// Per tick and per pass.
void run_timeline();
void build_office(int x0, int y0, int size);
void count_down_keys();
void handle_keys();
