// main.cpp -- the program: start-up in order, then the main loop until Esc or the end of the credits.
#include <allegro.h>

#include "show.h"

int main()
{
  start_show();
  while (main_loop_pass()) {
  }
  return 0;
}
END_OF_MAIN()
