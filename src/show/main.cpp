// main.cpp -- the program: start-up in order, then the main loop until Esc or the end of the credits.
#include <allegro.h>

#include "actors.h"
#include "credits.h"
#include "show.h"
#include "sound.h"
#include "terrain.h"
#include "trace.h"

int main()
{
  init_trace();
  scroll_x = 0;
  scroll_y = 0;
  show_tick = 0;
  check_data_files();
  init_system();
  load_tileset();
  alloc_map();
  load_map();
  populate();
  buffer = create_bitmap(320, 240);
  draw_terrain();
  FSOUND_Init(44100, 512, 0);
  FSOUND_Stream_Play(0, FSOUND_Stream_Open("animation.mp3", FSOUND_2D, 0, 0));
  credits_mode = 0;
  set_credits_page(1);
  while (main_loop_pass()) {
  }
  return 0;
}
END_OF_MAIN()
