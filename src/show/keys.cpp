// keys.cpp -- arrow keys move the camera one cell per step; Space and Q print sync markers.
#include <allegro.h>

#include <cstdio>

#include "show.h"
#include "terrain.h"

int32_t key_delay[4];

void reset_keys()
{
  for (int32_t &delay : key_delay)
    delay = 0;
}

// Once per tick, before the keys are read.
void count_down_keys()
{
  for (int32_t &delay : key_delay)
    if (delay != 0)
      delay--;
}

// A key blocked by its bound or its delay never blocks the opposite key.
void handle_keys()
{
  if (key[KEY_LEFT] && scroll_x > 0 && key_delay[DELAY_LEFT] == 0) {
    scroll_x--;
    key_delay[DELAY_LEFT] = KEY_REPEAT_TICKS;
  } else if (key[KEY_RIGHT] && scroll_x < map_cols - VIEW_COLS && key_delay[DELAY_RIGHT] == 0) {
    scroll_x++;
    key_delay[DELAY_RIGHT] = KEY_REPEAT_TICKS;
  }
  if (key[KEY_UP] && scroll_y > 0 && key_delay[DELAY_UP] == 0) {
    scroll_y--;
    key_delay[DELAY_UP] = KEY_REPEAT_TICKS;
  } else if (key[KEY_DOWN] && scroll_y < map_rows - VIEW_ROWS && key_delay[DELAY_DOWN] == 0) {
    scroll_y++;
    key_delay[DELAY_DOWN] = KEY_REPEAT_TICKS;
  }
  if (key[KEY_SPACE])
    printf("[KEYMOMENT %d]", show_tick);
  if (key[KEY_Q])
    printf("[SMALLBASS %d]", show_tick);
}
