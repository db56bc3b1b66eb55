// credits.h -- the end-credits pages and the show's normal end.
#pragma once
#include <cstdint>

extern int32_t credits_mode;  // 0 while the island is shown, 1 from the credits on
extern int32_t credits_page;  // current page; 1..5 show text, 6 ends the program
extern int32_t page_timer;    // ticks left before credits_page advances

void reset_credits();
void set_credits_page(int32_t page);
void start_credits();
void tick_credits();
void draw_credits();
