// show_test.cpp -- the real main-loop pass driven tick by tick: the clock, the timeline, the keys and the credits.
#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <vector>

#include "actors.h"
#include "credits.h"
#include "fixture.h"
#include "show.h"
#include "terrain.h"

using testing::ExitedWithCode;

// One pass with `ticks` pending ticks; returns its trace.
static std::string pass(int ticks = 1)
{
  // Sets the count the timer would have reached. Whatever its size, one pass has to take all of
  // it, which is checked below.
  tick_counter = ticks;
  std::string trace = trace_of([] { EXPECT_EQ(main_loop_pass(), 1); });
  EXPECT_EQ(tick_counter.load(), 0);
  return trace;
}

// Runs passes of one tick each and stops right after the one that reaches the given tick; a tick
// already reached runs none. The result of a pass is ignored, so no stop request may be pending,
// and the target must lie below 21600, where the show ends the process.
static void run_to(int tick)
{
  trace_of([&] {
    while (show_tick < tick) {
      tick_counter = 1;
      main_loop_pass();
    }
  });
}

// A flat world without actors, with the credits clock set to page 1.
static void start_show_world()
{
  reset_world();
  set_credits_page(1);
}

static int count_kind(int kind)
{
  int n = 0;
  // Skips the two end nodes of the list, which are no actors of the show.
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    n += p->kind == kind;
  return n;
}

// ---- the clock and the pass ----

TEST(MainLoop, StartUpTicksAreAllProcessedBeforeTheKeysAndOneUpdateFollows)
{
  start_show_world();
  key[KEY_SPACE] = 1;
  // All five tick markers come before the key marker, which carries the last tick. Five ticks are
  // more than the three an update needs, yet only one follows, and sim_ticks then drops to 0 and
  // not to the 2 left over.
  EXPECT_EQ(pass(5), "[EVENTTIMER 1][EVENTTIMER 2][EVENTTIMER 3][EVENTTIMER 4][EVENTTIMER 5]"
                     "[KEYMOMENT 5]SPRITE ME: \n");
  EXPECT_EQ(sim_ticks, 0);
}

TEST(MainLoop, OneTickPerPassUpdatesTheWorldOnEveryThirdTick)
{
  start_show_world();
  std::vector<int> seen;
  for (int i = 1; i <= 7; i++) {
    std::string trace = pass(1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the trace begins with the marker.
    EXPECT_EQ(trace.rfind("[EVENTTIMER " + std::to_string(i) + "]", 0), 0u) << trace;
    seen.push_back(count_of(trace, "SPRITE ME: "));
  }
  // Updates fall on ticks 3 and 6; the seventh tick then leaves sim_ticks at 1.
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(sim_ticks, 1);

  EXPECT_EQ(count_of(pass(10), "SPRITE ME: "), 1) << "ten ticks in one pass make one update";
  EXPECT_EQ(sim_ticks, 0);
}

// The timer callback on a thread of its own, as the library calls it, racing
// the real pass: every tick it counts is taken exactly once and in order.
TEST(Clock, TicksFromTheTimerThreadReachThePassOnceEachAndInOrder)
{
  start_show_world();
  const int total = 300;
  // One capture spans the whole race, because the output is that of the process and the markers
  // must stay in one sequence.
  std::string trace = trace_of([&] {
    std::thread timer([&] {
      for (int i = 0; i < total; i++) {
        timer_tick();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    // Passes run without a pause, so many find no tick waiting and others may find several.
    while (show_tick < total)
      main_loop_pass();
    // The thread has to be finished before the variables it refers to go out of scope.
    timer.join();
  });
  std::vector<int> ticks;
  for (size_t at = trace.find("[EVENTTIMER "); at != std::string::npos; at = trace.find("[EVENTTIMER ", at + 1))
    ticks.push_back(atoi(trace.c_str() + at + 12));
  // The number starts 12 characters after the match, the length of "[EVENTTIMER " with its blank.
  std::vector<int> expected(total);
  for (int i = 0; i < total; i++)
    expected[i] = i + 1;
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(show_tick, total);
  EXPECT_EQ(tick_counter.load(), 0);
  int updates = count_of(trace, "SPRITE ME: ");
  EXPECT_GT(updates, 0);
  EXPECT_LE(updates, total / 3) << "a pass that takes several ticks still updates the world once";
}

TEST(MainLoop, APassWithoutTicksStillPollsTheKeysAndDrawsAFrame)
{
  start_show_world();
  // One short of an update. With no tick taken it must stay at 2 and the world must not move.
  sim_ticks = 2;
  clear_to_color(screen, makecol(1, 2, 3));
  key[KEY_Q] = 1;
  EXPECT_EQ(pass(0), "[SMALLBASS 0]");
  EXPECT_EQ(sim_ticks, 2);
  // The flat world is all tile 0, so its face colour here proves that the island was drawn over
  // the fill.
  EXPECT_EQ(getpixel(screen, 100, 100), tile_face_color(0));
}

TEST(MainLoop, KeyDelaysCountDownPerTickAndStopAtZero)
{
  start_show_world();
  key_delay[DELAY_LEFT] = 4;
  key_delay[DELAY_UP] = 2;
  key_delay[DELAY_DOWN] = 1;
  // Three ticks at once take 4 down to 1, and stop 2 and 1 at zero instead of letting them go
  // negative.
  pass(3);
  EXPECT_EQ(key_delay[DELAY_LEFT], 1);
  EXPECT_EQ(key_delay[DELAY_RIGHT], 0);
  EXPECT_EQ(key_delay[DELAY_UP], 0);
  pass(1);
  pass(1);
  EXPECT_EQ(key_delay[DELAY_LEFT], 0);
  EXPECT_EQ(key_delay[DELAY_DOWN], 0);
}

TEST(MainLoop, EscEndsThePassBeforeItsTicksInEitherMode)
{
  for (int credits : {0, 1}) {
    start_show_world();
    credits_mode = credits;
    clear_to_color(screen, makecol(1, 2, 3));
    key[KEY_ESC] = 1;
    // Pending ticks that must be left untouched: Esc is looked at before the clock.
    tick_counter = 4;
    std::string trace = trace_of([] { EXPECT_EQ(main_loop_pass(), 0); });
    EXPECT_EQ(trace, "");
    EXPECT_EQ(tick_counter.load(), 4);
    EXPECT_EQ(show_tick, 0);
    EXPECT_EQ(getpixel(screen, 100, 100), makecol(1, 2, 3)) << "nothing drawn";
  }
}

TEST(MainLoop, ClosingTheWindowEndsTheShowLikeEsc)
{
  start_show_world();
  // Stands for the request made by the window's close button; the pass answers it with 0 before
  // taking the two ticks.
  close_requested = 1;
  tick_counter = 2;
  EXPECT_EQ(trace_of([] { EXPECT_EQ(main_loop_pass(), 0); }), "");
  EXPECT_EQ(show_tick, 0);
}

TEST(MainLoop, CreditsModeStopsTheWorldButNotTheClock)
{
  start_show_world();
  populate();
  credits_mode = 1;
  credits_page = 2;
  key_delay[DELAY_RIGHT] = 4;
  std::string trace = pass(4);
  EXPECT_EQ(count_of(trace, "SPRITE ME"), 0);
  // Four ticks would have been enough for an update, which resets the count. It is still 4, so
  // none took place.
  EXPECT_EQ(sim_ticks, 4);
  EXPECT_EQ(key_delay[DELAY_RIGHT], 0);
  EXPECT_EQ(getpixel(screen, 100, 100), 0) << "the credits page, not the island";
}

// ---- the timeline ----

TEST(Timeline, CameraCutsEveryFourSecondsFromTickOneEighty)
{
  start_show_world();
  // After the first cut at 180 there is one every 240 ticks. The fifteenth falls at 3540, and the
  // one at 3780 shows the first place again, which is why waypoint_index ends at 1. The row for
  // 179 checks that nothing moves early.
  struct { int tick, x, y; } schedule[] = {
    {179, 0, 0},    {180, 17, 20},  {419, 17, 20},  {420, 29, 48},  {660, 55, 12},  {900, 7, 13},
    {1140, 44, 0},  {1380, 19, 22}, {1620, 5, 49},  {1860, 23, 52}, {2100, 6, 29},  {2340, 55, 49},
    {2580, 2, 39},  {2820, 34, 16}, {3060, 47, 45}, {3300, 66, 25}, {3540, 44, 41}, {3780, 17, 20},
  };
  for (auto &s : schedule) {
    run_to(s.tick);
    EXPECT_EQ(scroll_x, s.x) << "tick " << s.tick;
    EXPECT_EQ(scroll_y, s.y) << "tick " << s.tick;
  }
  EXPECT_EQ(waypoint_index, 1);
}

TEST(Timeline, AKeyMoveHoldsOnlyUntilTheNextCut)
{
  start_show_world();
  run_to(400);
  key[KEY_RIGHT] = 1;
  key[KEY_DOWN] = 1;
  run_to(419);
  EXPECT_NE(scroll_x, 17);
  // Released before tick 420, so that no key step can be added to the position the cut sets.
  key[KEY_RIGHT] = 0;
  key[KEY_DOWN] = 0;
  run_to(420);
  EXPECT_EQ(scroll_x, 29);
  EXPECT_EQ(scroll_y, 48);
}

TEST(Timeline, OfficesRiseAtTheirTicksWithTheCameraOnThem)
{
  start_show_world();
  cell(18, 21).type = TYPE_WATER_A;  // a site placed on water stops bobbing
  cell(18, 21).low = 5;
  cell(18, 21).high = 12;
  run_to(5099);
  EXPECT_EQ(count_kind(KIND_OFFICE), 0);
  run_to(5100);
  // Both coordinates are packed into one number, x * 100 + y, so 713 is column 7, row 13. The same
  // form is used in the checks that follow.
  EXPECT_EQ(scroll_x * 100 + scroll_y, 713);
  ASSERT_EQ(count_kind(KIND_OFFICE), 1);
  // New actors are linked in just before the end node, so the latest one is always
  // actor_tail->prev.
  EXPECT_EQ(actor_tail->prev->x * 100 + actor_tail->prev->y, 1821) << "on the middle cell";
  // Looks at a 5 x 5 square around the 3 x 3 site, so that its ring of 16 cells shows the building
  // does not spill over.
  for (int x = 16; x <= 20; x++)
    for (int y = 19; y <= 23; y++) {
      bool site = x >= 17 && x <= 19 && y >= 20 && y <= 22;
      EXPECT_EQ(cell(x, y).type, site ? TYPE_SITE : 0) << x << "," << y;
      // Tick 5100 is also a world update tick, so the pass lifts the new site once.
      EXPECT_EQ(cell(x, y).height, site ? 17 : 8) << x << "," << y;
      EXPECT_EQ(cell(x, y).target_height, site ? 72 : 0) << x << "," << y;
    }
  run_to(5219);
  EXPECT_EQ(scroll_x * 100 + scroll_y, 713);
  // 5220 is 180 + 21 * 240, a regular cut. The extra one at 5100 has not shifted the timetable.
  run_to(5220);
  EXPECT_EQ(scroll_x * 100 + scroll_y, 549);
  run_to(6000);
  EXPECT_EQ(scroll_x * 100 + scroll_y, 5512);
  EXPECT_EQ(count_kind(KIND_OFFICE), 2);
  EXPECT_EQ(actor_tail->prev->x * 100 + actor_tail->prev->y, 6620);
  // From 17 at tick 5100 the site gains 1 every third tick, so it reaches 72 at 5100 + 55 * 3 =
  // 5265. The site built at 6000 is ready at 6165 in the same way, before the check at 6180.
  EXPECT_EQ(cell(18, 21).height, 72) << "the first site has finished its rise";
  EXPECT_EQ(cell(18, 21).target_height, 0);
  run_to(6180);
  EXPECT_EQ(cell(66, 20).height, 72);
  EXPECT_EQ(scroll_x * 100 + scroll_y, 239);
}

TEST(Timeline, CreditsStartOnceAtTickTwentyOneThousandAndCutsGoOn)
{
  start_show_world();
  run_to(20999);
  EXPECT_EQ(credits_mode, 0);
  EXPECT_EQ(credits_page, 209) << "the page clock ran all show long: page 2 at 200, one more per 100";
  EXPECT_EQ(scroll_x * 100 + scroll_y, 3416);
  run_to(21000);
  EXPECT_EQ(credits_mode, 1);
  EXPECT_EQ(credits_page, 1);
  // Still the full 200 ticks on the starting tick itself; counting down begins with the next one.
  EXPECT_EQ(page_timer, 200);
  run_to(21001);
  EXPECT_EQ(page_timer, 199) << "started once, not again";
  // The regular cuts carry on beneath the credits: 21060 is 180 + 87 * 240.
  struct { int tick, x, y; } cuts[] = {{21060, 47, 45}, {21300, 66, 25}, {21540, 44, 41}};
  for (auto &c : cuts) {
    run_to(c.tick);
    EXPECT_EQ(scroll_x * 100 + scroll_y, c.x * 100 + c.y) << c.tick;
  }
}

// ---- terrain motion ----

TEST(TerrainMotion, WaterBobsBetweenItsBoundsAndSitesRiseOnce)
{
  reset_world();
  // Height 8, bounds 5 and 12, first step upwards.
  cell(1, 1) = MAP_CELL{TYPE_WATER_A, 8, 5, 12, 1, 0, 0};
  cell(2, 1) = MAP_CELL{TYPE_WATER_B, 8, 8, 13, -1, 0, 0};  // at its low bound, sinking
  cell(3, 1) = MAP_CELL{2, 9, 5, 12, 1, 0, 0};              // not water: never moves
  std::vector<int> heights;
  for (int update = 0; update < 16; update++) {
    animate_terrain();
    heights.push_back(cell(1, 1).height);
    if (update == 0) {
      EXPECT_EQ(cell(2, 1).height, 9) << "the bound overrides the first direction";
    }
  }
  // Each bound is held for a single update before the direction turns, so a full swing takes 2 *
  // (12 - 5) = 14 updates and the height 9 returns at the fifteenth.
  EXPECT_EQ(heights, (std::vector<int>{9, 10, 11, 12, 11, 10, 9, 8, 7, 6, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(cell(3, 1).height, 9);

  // The site covers columns and rows 10 to 13. Its size is even and so has no middle cell; 10 + 4
  // / 2 = 12 decides where the office stands.
  build_office(10, 10, 4);
  EXPECT_EQ(actor_tail->prev->x * 100 + actor_tail->prev->y, 1212) << "right of and below the centre";
  // 56 updates are exactly the way from 16 to 72. The target then goes to 0, which marks the rise
  // as done, and one more update must leave the height alone.
  for (int update = 1; update <= 56; update++) {
    animate_terrain();
    EXPECT_EQ(cell(13, 13).height, 16 + update);
  }
  EXPECT_EQ(cell(10, 10).target_height, 0);
  animate_terrain();
  EXPECT_EQ(cell(10, 10).height, 72);
}

// ---- the keys ----

TEST(Keys, ArrowsStopAtTheCameraBoundsWithoutSettingTheirDelay)
{
  // The camera runs from 0 to 80 in columns and from 0 to 57 in rows; each case presses a key at
  // its own bound.
  struct { int x, y, key; } cases[] = {
    {0, 10, KEY_LEFT}, {80, 10, KEY_RIGHT}, {10, 0, KEY_UP}, {10, 57, KEY_DOWN},
  };
  for (auto &c : cases) {
    reset_world();
    scroll_x = c.x;
    scroll_y = c.y;
    key[c.key] = 1;
    handle_keys();
    EXPECT_EQ(scroll_x * 100 + scroll_y, c.x * 100 + c.y) << c.key;
    // Joined bit by bit, the four delays give 0 only if every one of them is 0.
    EXPECT_EQ(key_delay[0] | key_delay[1] | key_delay[2] | key_delay[3], 0);
  }
}

TEST(Keys, HeldArrowStepsAtOnceThenEveryFourTicks)
{
  start_show_world();
  // Past the cut at 180 and well before the one at 420, so only the keys move the camera in
  // between.
  run_to(200);
  scroll_x = 26;
  key[KEY_RIGHT] = 1;
  std::vector<int> columns;
  for (int tick = 201; tick <= 212; tick++) {
    pass(1);
    columns.push_back(scroll_x);
  }
  // Steps fall on ticks 201, 205 and 209: the first at once, then each after a delay of four ticks
  // has run out.
  EXPECT_EQ(columns, (std::vector<int>{27, 27, 27, 27, 28, 28, 28, 28, 29, 29, 29, 29}));
  pass(0);
  pass(0);
  EXPECT_EQ(scroll_x, 29) << "passes without ticks do not shorten the delay";
  // The 54th step, on tick 201 + 4 * 53, reaches the bound; the next cut is at 420.
  run_to(412);
  EXPECT_EQ(scroll_x, 79);
  run_to(413);
  EXPECT_EQ(scroll_x, 80);
  run_to(419);
  EXPECT_EQ(scroll_x, 80);
}

TEST(Keys, OppositeArrowsAlternateAndDiagonalsMoveBothWays)
{
  // Each arrow has a delay of its own. From 10, left steps on the first tick, right on the second,
  // and both then wait until the fifth. At 0 the left arrow is stopped by the bound and sets no
  // delay, so right goes first and left takes the step back.
  struct { int start; std::vector<int> columns; } cases[] = {
    {10, {9, 10, 10, 10, 9, 10, 10, 10}},
    {0, {1, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (auto &c : cases) {
    start_show_world();
    run_to(200);
    scroll_x = c.start;
    scroll_y = c.start;
    key[KEY_LEFT] = key[KEY_RIGHT] = 1;
    key[KEY_UP] = key[KEY_DOWN] = 1;
    std::vector<int> columns, rows;
    for (size_t i = 0; i < c.columns.size(); i++) {
      pass(1);
      columns.push_back(scroll_x);
      rows.push_back(scroll_y);
    }
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.columns);
  }
  start_show_world();
  run_to(200);
  scroll_x = scroll_y = 30;
  key[KEY_RIGHT] = key[KEY_UP] = 1;
  pass(1);
  // Right and up act in the same pass: 30 + 1 columns and 30 - 1 rows.
  EXPECT_EQ(scroll_x * 100 + scroll_y, 3129);
}

TEST(Keys, MarkersPrintOncePerPassSpaceFirst)
{
  start_show_world();
  key[KEY_SPACE] = key[KEY_Q] = 1;
  EXPECT_EQ(pass(1), "[EVENTTIMER 1][KEYMOMENT 1][SMALLBASS 1]");
  // Without a new tick the markers still print, and repeat the number of the last tick.
  EXPECT_EQ(pass(0), "[KEYMOMENT 1][SMALLBASS 1]");
  key[KEY_SPACE] = 0;
  EXPECT_EQ(pass(1), "[EVENTTIMER 2][SMALLBASS 2]");
}

// ---- the credits ----

// The white pixels of the frame lie exactly in the title's and the name's boxes.
static void expect_page_text(const char *title, const char *name)
{
  int white = makecol(255, 255, 255);
  // The title begins at column 10, while the name ends before column 310, so its left edge depends
  // on its width in the current font.
  int title_w = text_length(font, title), name_w = text_length(font, name);
  int in_title = 0, in_name = 0, outside = 0;
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++) {
      int p = getpixel(screen, x, y);
      if (p != white) {
        // Every pixel has to be white or black. The assertion leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(p, 0) << "black background at " << x << "," << y;
        continue;
      }
      if (x >= 10 && x < 10 + title_w && y >= 10 && y < 18)
        in_title++;
      else if (x >= 310 - name_w && x < 310 && y >= 230 && y < 238)
        in_name++;
      else
        outside++;
    }
  // More than four white pixels per character on average, so that an empty or nearly empty box
  // does not pass.
  EXPECT_GT(in_title, 4 * (int)strlen(title)) << title;
  EXPECT_GT(in_name, 4 * (int)strlen(name)) << name;
  EXPECT_EQ(outside, 0);
}

TEST(Credits, PagesFollowTheClockAndTheShowEndsAtTickTwentyOneThousandSixHundred)
{
  start_show_world();
  run_to(20990);
  struct { int last_tick, page; const char *title, *name; } pages[] = {
    {21199, 1, "code", "corvan"},          {21299, 2, "cartography", "kessel_2m"},
    {21399, 3, "tune", "lumen drey"},      {21499, 4, "greetings", "quorba"},
    {21599, 5, "vostel", "quam"},
  };
  // Each page is checked on its first and its last tick. Page 1 lasts 200 ticks and the other four
  // 100 each, 600 from 21000 on.
  int first = 21000;
  for (auto &p : pages) {
    SCOPED_TRACE(p.title);
    run_to(first);
    EXPECT_EQ(credits_page, p.page);
    expect_page_text(p.title, p.name);
    run_to(p.last_tick);
    EXPECT_EQ(credits_page, p.page);
    expect_page_text(p.title, p.name);
    first = p.last_tick + 1;
  }
  // The last pass runs in a child process, whose standard output goes to this file so that the
  // parent can read it afterwards.
  std::string out = testing::TempDir() + "island-last-pass.txt";
  // The show stands at tick 21599, so one more pass takes 21600 and must end the process itself
  // with status 0. Should the pass return, the line on standard error and status 3 make the test
  // fail.
  EXPECT_EXIT(
      {
        freopen(out.c_str(), "w", stdout);
        clear_to_color(screen, makecol(9, 9, 9));
        tick_counter = 1;
        main_loop_pass();
        fprintf(stderr, "the pass returned\n");
        exit(3);
      },
      ExitedWithCode(0), "^$");
  FILE *file = fopen(out.c_str(), "r");
  ASSERT_NE(file, nullptr);
  // Filled with zeros and read one byte short, so the text is always terminated.
  char text[64] = {0};
  fread(text, 1, sizeof text - 1, file);
  fclose(file);
  EXPECT_STREQ(text, "[EVENTTIMER 21600]");
}

TEST(Credits, PagesOutsideTheTableShowBlackAndPagesPastTheEndStillEndTheShow)
{
  start_show_world();
  for (int page : {0, -3}) {
    credits_page = page;
    // Painted grey first, so that a black pixel afterwards proves the page was cleared. The second
    // point checked, (12, 12), lies where a title would stand.
    clear_to_color(screen, makecol(9, 9, 9));
    draw_credits();
    EXPECT_EQ(getpixel(screen, 160, 120), 0);
    EXPECT_EQ(getpixel(screen, 12, 12), 0);
  }
  // Page 5 is the last one in the table, so 6 is the first past the end.
  for (int page : {6, 7, 210}) {
    credits_page = page;
    EXPECT_EXIT(draw_credits(), ExitedWithCode(0), "^$") << page;
  }
}

// ---- a whole show ----

TEST(WholeShow, RunsAllTwentyOneThousandSixHundredTicksAndEndsWithStatusZero)
{
  std::string out = testing::TempDir() + "island-whole-show.txt";
  // The whole show runs in a child process, because it ends by exiting. The loop around the pass
  // leaves only when the pass returns 0, and then status 3 tells that apart from the proper end.
  EXPECT_EXIT(
      {
        freopen(out.c_str(), "w", stdout);
        start_show_world();
        for (int x = 25; x <= 35; x++)
          for (int y = 20; y <= 40; y++)
            cell(x, y).type = TYPE_SHADE_A;
        srand(42);
        populate();
        while (main_loop_pass())
          tick_counter = 1;
        exit(3);
      },
      ExitedWithCode(0), "^$");
  FILE *file = fopen(out.c_str(), "r");
  ASSERT_NE(file, nullptr);
  std::string trace;
  char chunk[65536];
  // Reads until a chunk comes back empty, adding only the bytes received.
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;)
    trace.append(chunk, n);
  fclose(file);

  int expected_tick = 1;
  size_t at = 0, credits_at = std::string::npos;
  while ((at = trace.find("[EVENTTIMER ", at)) != std::string::npos) {
    int tick = atoi(trace.c_str() + at + 12);
    // Stops at the first gap, repeat or swap in the ticks, since every later number would be off
    // as well.
    ASSERT_EQ(tick, expected_tick);
    if (tick == 21000)
      credits_at = at;
    expected_tick++;
    // Steps off the current match, which the next search would otherwise find again.
    at++;
  }
  EXPECT_EQ(expected_tick - 1, 21600);
  ASSERT_NE(credits_at, std::string::npos);
  EXPECT_EQ(trace.find("SPRITE ME", credits_at), std::string::npos) << "no world update after tick 21000";
  // One update for every third tick before the credits: 20999 / 3 is 6999 in whole numbers, the
  // last at tick 20997. Tick 21000 would be the next, but the credits have begun by then.
  EXPECT_EQ(count_of(trace, "SPRITE ME: "), 20999 / 3);
}
