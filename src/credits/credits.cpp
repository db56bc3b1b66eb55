// credits.cpp -- five pages of end credits on black, then the show's normal end.
#include <allegro.h>

#include <cstdlib>

#include "credits.h"
#include "present.h"
#include "terrain.h"

int32_t credits_mode;
int32_t credits_page;
int32_t page_timer;

enum {
  FIRST_PAGE_TICKS = 200,
  PAGE_TICKS = 100,
  LAST_PAGE = 5,
  END_PAGE = 6,  // reaching it ends the program
  TITLE_X = 10, TITLE_Y = 10,
  NAME_RIGHT = 310, NAME_Y = 230
};

static const struct {
  const char *title;
  const char *name;
} pages[LAST_PAGE + 1] = {
  {NULL, NULL},
  {"code", "corvan"},              // page 1
  {"cartography", "kessel_2m"},    // page 2
  {"tune", "lumen drey"},          // page 3
  {"greetings", "quorba"},         // page 4
  {"vostel", "quam"},              // page 5
};

void reset_credits()
{
  credits_mode = 0;
  credits_page = 0;
  page_timer = 0;
}

void set_credits_page(int32_t page)
{
  credits_page = page;
  page_timer = FIRST_PAGE_TICKS;
}

// The island gives way to the pages, from the first.
void start_credits()
{
  credits_mode = 1;
  set_credits_page(1);
}

// Called every tick of the whole show, so the counter is at page 209 by the
// time the credits begin; the timeline then sets it back to page 1.
void tick_credits()
{
  page_timer--;
  if (page_timer == 0) {
    credits_page++;
    page_timer = PAGE_TICKS;
  }
}

// Draws the current page, or ends the program (status 0) once the pages are over.
void draw_credits()
{
  clear_to_color(buffer, 0);
  // A pass stalled across the last page would step the counter past it unseen;
  // any page beyond the end ends the show too, never a run of black frames.
  if (credits_page >= END_PAGE)
    exit(0);
  if (credits_page >= 1 && credits_page <= LAST_PAGE) {
    textout_ex(buffer, font, pages[credits_page].title, TITLE_X, TITLE_Y, makecol(255, 255, 255), -1);
    textout_right_ex(buffer, font, pages[credits_page].name, NAME_RIGHT, NAME_Y,
                     makecol(255, 255, 255), -1);
  }
  present(buffer);
}
