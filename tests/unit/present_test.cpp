// present_test.cpp -- the command line, the choice of graphics mode, the scaled present, the frame cap and the stop signals.
#include <allegro.h>

#include <csignal>
#include <string>
#include <vector>

#include "credits.h"
#include "fixture.h"
#include "options.h"
#include "present.h"
#include "show.h"

// ---- the command line ----

struct OptionsCase {
  // The words after the program name, which parse puts in front.
  std::vector<std::string> args;
  int result;
  OPTIONS options;   // checked when the result is OPTIONS_RUN
  const char *why;   // checked when the result is OPTIONS_BAD
};

// Builds an argument vector like the one main receives and hands back both the result and the
// message text.
static int parse(const std::vector<std::string> &args, OPTIONS *out, std::string *why)
{
  std::vector<std::string> words = args;
  // The name must go in before the pointers are collected below, because an insertion can move the
  // strings and leave earlier pointers dangling.
  words.insert(words.begin(), "island");
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(&word[0]);
  // The closing null pointer is there as in main, but is not part of the count passed on.
  argv.push_back(nullptr);
  // Starts empty, so a call that writes no message gives an empty text and not stray bytes.
  char text[256] = "";
  int result = parse_options((int)words.size(), argv.data(), out, text, sizeof text);
  *why = text;
  return result;
}

TEST(Options, EachCommandLineGivesItsResult)
{
  // Words are judged from left to right and the first one that settles the matter wins: "--window
  // --help --version" asks for help, while "--window data --help" fails at data. An fps of 0
  // stands for no --fps at all; it cannot be mistaken for a given value, since the option itself
  // refuses 0.
  const OptionsCase cases[] = {
    {{}, OPTIONS_RUN, {VIDEO_AUTO, SCALE_LARGEST, 0}, ""},
    {{"--window"}, OPTIONS_RUN, {VIDEO_WINDOW, SCALE_LARGEST, 0}, ""},
    {{"--fullscreen", "--scale", "3"}, OPTIONS_RUN, {VIDEO_FULLSCREEN, 3, 0}, ""},
    {{"--scale=1", "--fps", "60"}, OPTIONS_RUN, {VIDEO_AUTO, 1, 60}, ""},
    {{"--scale", "8", "--fps=1000", "--window", "--window"}, OPTIONS_RUN, {VIDEO_WINDOW, 8, 1000}, ""},
    {{"--fps", "1"}, OPTIONS_RUN, {VIDEO_AUTO, SCALE_LARGEST, 1}, ""},
    {{"--help"}, OPTIONS_HELP, {}, ""},
    {{"--window", "--help", "--version"}, OPTIONS_HELP, {}, ""},
    {{"--version"}, OPTIONS_VERSION, {}, ""},
    {{"--bogus"}, OPTIONS_BAD, {}, "island: unknown option '--bogus'; see island --help"},
    {{"-x"}, OPTIONS_BAD, {}, "island: unknown option '-x'; see island --help"},
    {{"--scale", "0"}, OPTIONS_BAD, {}, "island: --scale takes a whole number from 1 to 8, not '0'; see island --help"},
    {{"--scale", "9"}, OPTIONS_BAD, {}, "island: --scale takes a whole number from 1 to 8, not '9'; see island --help"},
    {{"--scale", "2x"}, OPTIONS_BAD, {}, "island: --scale takes a whole number from 1 to 8, not '2x'; see island --help"},
    {{"--scale="}, OPTIONS_BAD, {}, "island: --scale takes a whole number from 1 to 8, not ''; see island --help"},
    {{"--fps", "0"}, OPTIONS_BAD, {}, "island: --fps takes a whole number from 1 to 1000, not '0'; see island --help"},
    {{"--fps", "1001"}, OPTIONS_BAD, {}, "island: --fps takes a whole number from 1 to 1000, not '1001'; see island --help"},
    {{"--fps", "99999999999999999999"}, OPTIONS_BAD, {},
     "island: --fps takes a whole number from 1 to 1000, not '99999999999999999999'; see island --help"},
    {{"--window", "--scale"}, OPTIONS_BAD, {}, "island: missing value for '--scale'; see island --help"},
    {{"data"}, OPTIONS_BAD, {}, "island: stray argument 'data'; see island --help"},
    {{"--window", "data", "--help"}, OPTIONS_BAD, {}, "island: stray argument 'data'; see island --help"},
    {{"--window", "--fullscreen"}, OPTIONS_BAD, {},
     "island: --window and --fullscreen cannot go together, at '--fullscreen'; see island --help"},
  };
  for (const OptionsCase &c : cases) {
    std::string line;
    // The command line in readable form, used only to tell which row failed.
    for (const std::string &word : c.args)
      line += " " + word;
    OPTIONS got;
    std::string why;
    // An assertion, since the options and the message mean nothing to compare once the result
    // itself is wrong.
    ASSERT_EQ(parse(c.args, &got, &why), c.result) << line << ": " << why;
    if (c.result == OPTIONS_RUN) {
      EXPECT_EQ(got.video, c.options.video) << line;
      EXPECT_EQ(got.scale, c.options.scale) << line;
      EXPECT_EQ(got.fps, c.options.fps) << line;
    }
    if (c.result == OPTIONS_BAD) {
      EXPECT_EQ(why, c.why) << line;
    }
  }
}

TEST(Options, TheHelpNamesEveryOptionKeyAndExitStatus)
{
  // Each text is searched for exactly, spaces included. The blanks around "  0 " keep the search
  // from being satisfied by the last digit of "INT 130".
  for (const char *word : {"--window", "--fullscreen", "--scale N", "--fps N", "--help", "--version", "Esc",
                           "arrow keys", "Space, Q", "  0 ", "  1 ", "  2 ", "128+N", "INT 130", "TERM 143"})
    EXPECT_NE(std::string(usage_text).find(word), std::string::npos) << word;
}

// ---- the graphics modes tried ----

struct ModesCase {
  // Both are 0 when the size of the desktop is not known.
  int32_t desktop_w, desktop_h;
  OPTIONS options;
  // The expected attempts in order; an empty list means the options allow no mode at all.
  std::vector<VIDEO_MODE> tries;
};

TEST(VideoModes, TheDesktopAndTheOptionsChooseTheModesInOrder)
{
  // The library's own 320 x 240 mode, the last resort of the automatic choice when no scale of 2
  // or more was asked for.
  const VIDEO_MODE autodetect = {DRIVER_AUTODETECT, 320, 240, 1};
  // The full-screen scale is the smaller of the two whole quotients: 1920 / 320 is 6 and 1080 /
  // 240 is 4, so 4. The largest window keeps rows free on the desktop: at 1080 rows, scale 4 would
  // need 960 and 3 is taken, while at 2160 rows scale 8 with its 1920 still passes. A scale that
  // was asked for is not reduced: 5 needs 1200 rows, too many for 1080, so the full-screen option
  // alone gives an empty list.
  const ModesCase cases[] = {
    // Full screen at the desktop's size, largest whole scale; then a window with room; then the library's mode.
    {1920, 1080, {VIDEO_AUTO, SCALE_LARGEST, 0},
     {{DRIVER_FULLSCREEN, 1920, 1080, 4}, {DRIVER_WINDOW, 960, 720, 3}, autodetect}},
    {1024, 768, {VIDEO_AUTO, SCALE_LARGEST, 0},
     {{DRIVER_FULLSCREEN, 1024, 768, 3}, {DRIVER_WINDOW, 640, 480, 2}, autodetect}},
    {640, 480, {VIDEO_AUTO, SCALE_LARGEST, 0},
     {{DRIVER_FULLSCREEN, 640, 480, 2}, {DRIVER_WINDOW, 320, 240, 1}, autodetect}},
    {3840, 2160, {VIDEO_AUTO, SCALE_LARGEST, 0},
     {{DRIVER_FULLSCREEN, 3840, 2160, 9}, {DRIVER_WINDOW, 2560, 1920, 8}, autodetect}},
    // A desktop smaller than the picture still gets it whole, at 1.
    {300, 200, {VIDEO_AUTO, SCALE_LARGEST, 0}, {{DRIVER_WINDOW, 320, 240, 1}, autodetect}},
    // No desktop size known (no display): a window of the picture's size, then the library's mode.
    {0, 0, {VIDEO_AUTO, SCALE_LARGEST, 0}, {{DRIVER_WINDOW, 320, 240, 1}, autodetect}},
    // --scale 1 alone: exactly the library's own 320 x 240 mode.
    {1920, 1080, {VIDEO_AUTO, 1, 0}, {autodetect}},
    {0, 0, {VIDEO_AUTO, 1, 0}, {autodetect}},
    // --scale N: full screen if it fits, else a window of that size.
    {1920, 1080, {VIDEO_AUTO, 2, 0}, {{DRIVER_FULLSCREEN, 1920, 1080, 2}, {DRIVER_WINDOW, 640, 480, 2}}},
    {1920, 1080, {VIDEO_AUTO, 5, 0}, {{DRIVER_WINDOW, 1600, 1200, 5}}},
    // --window: the largest scale with room for a panel, or the scale asked for.
    {1920, 1080, {VIDEO_WINDOW, SCALE_LARGEST, 0}, {{DRIVER_WINDOW, 960, 720, 3}}},
    {1024, 768, {VIDEO_WINDOW, SCALE_LARGEST, 0}, {{DRIVER_WINDOW, 640, 480, 2}}},
    {1920, 1080, {VIDEO_WINDOW, 1, 0}, {{DRIVER_WINDOW, 320, 240, 1}}},
    {1024, 768, {VIDEO_WINDOW, 4, 0}, {{DRIVER_WINDOW, 1280, 960, 4}}},
    {0, 0, {VIDEO_WINDOW, SCALE_LARGEST, 0}, {{DRIVER_WINDOW, 320, 240, 1}}},
    // --fullscreen: that or nothing.
    {1920, 1080, {VIDEO_FULLSCREEN, SCALE_LARGEST, 0}, {{DRIVER_FULLSCREEN, 1920, 1080, 4}}},
    {1920, 1080, {VIDEO_FULLSCREEN, 1, 0}, {{DRIVER_FULLSCREEN, 1920, 1080, 1}}},
    {1920, 1080, {VIDEO_FULLSCREEN, 5, 0}, {}},
    {0, 0, {VIDEO_FULLSCREEN, 2, 0}, {{DRIVER_FULLSCREEN, 640, 480, 2}}},
  };
  for (const ModesCase &c : cases) {
    // The function fills a caller's array and returns how many entries count; those beyond are
    // never set here and must not be read.
    VIDEO_MODE tries[VIDEO_TRIES_MAX];
    int count = choose_video_modes(c.desktop_w, c.desktop_h, &c.options, tries);
    std::string name = std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h) + " video " +
                       std::to_string(c.options.video) + " scale " + std::to_string(c.options.scale);
    // Must stop the test on a mismatch, since the loop below indexes both lists up to count.
    ASSERT_EQ(count, (int)c.tries.size()) << name;
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(tries[i].driver, c.tries[i].driver) << name << " try " << i;
      EXPECT_EQ(tries[i].width, c.tries[i].width) << name << " try " << i;
      EXPECT_EQ(tries[i].height, c.tries[i].height) << name << " try " << i;
      EXPECT_EQ(tries[i].scale, c.tries[i].scale) << name << " try " << i;
    }
  }
}

// ---- the present ----

// Every picture pixel becomes a whole scale x scale block at the chosen place,
// and the screen around the picture is left as it was.
TEST(Present, AScaledFrameIsMadeOfWholeBlocksInItsPlace)
{
  reset_world();
  BITMAP *frame = create_bitmap(PICTURE_W, PICTURE_H);
  // Red follows the column, green the row and blue both, so a picture that is shifted or has its
  // axes swapped shows up as wrong pixels.
  for (int y = 0; y < PICTURE_H; y++)
    for (int x = 0; x < PICTURE_W; x++)
      putpixel(frame, x, y, makecol(x & 255, y, (x * 7 + y * 3) & 255));
  for (int scale : {2, 3}) {
    // Leaves 5 columns on either side and 3 rows above and below the picture. At scale 2 the
    // bitmap is 650 x 486.
    BITMAP *shown = create_bitmap(PICTURE_W * scale + 10, PICTURE_H * scale + 6);
    // present draws to Allegro's global screen, so a bitmap of the test's own takes its place for
    // one call. The real one goes back before that bitmap is destroyed.
    BITMAP *saved = screen;
    screen = shown;
    clear_to_color(shown, makecol(9, 9, 9));
    present_scale = scale;
    present_x = 5;
    present_y = 3;
    present(frame);
    screen = saved;
    int wrong = 0;
    for (int y = 0; y < shown->h; y++)
      for (int x = 0; x < shown->w; x++) {
        // The position is tested before any division, because whole-number division rounds towards
        // zero: at scale 2, x = 4 would give -1 / 2 = 0 and pass for the picture's first column.
        bool inside = x >= 5 && x < 5 + PICTURE_W * scale && y >= 3 && y < 3 + PICTURE_H * scale;
        // Dividing by the scale maps a block back to its source pixel: at scale 2, columns 5 and 6
        // both come from column 0, and column 7 from column 1.
        int want = inside ? getpixel(frame, (x - 5) / scale, (y - 3) / scale) : makecol(9, 9, 9);
        wrong += getpixel(shown, x, y) != want;
      }
    EXPECT_EQ(wrong, 0) << "scale " << scale;
    destroy_bitmap(shown);
  }
  destroy_bitmap(frame);
  // These are globals that other tests draw with, so the unscaled settings are put back.
  present_scale = 1;
  present_x = present_y = 0;
}

// ---- the frame cap ----

struct FrameCase {
  const char *what;
  // due is the moment the next frame may start. frame_wait_ns moves it on and returns the wait; a
  // due_before of 0 means no frame has set the pace yet.
  int64_t due_before, now, due_after, wait;
};

TEST(FrameCap, EachFrameWaitsForItsTurn)
{
  const int64_t period = 10;  // nanoseconds here; the arithmetic has no unit of its own
  // The due time normally advances by one period from its old value, not from now: due 1010 and
  // now 1015 give 1020 and a wait of 5, so small delays do not add up. Once now lies past that
  // next moment, as 1021 does past 1020, the pace restarts from now: 1021 + 10 = 1031.
  const FrameCase cases[] = {
    {"the first frame starts the pace", 0, 1000, 1010, 10},
    {"a quick frame waits out the rest of its period", 1010, 1012, 1020, 8},
    {"a frame that took its whole period does not wait", 1010, 1020, 1020, 0},
    {"a slightly late frame catches up on the next", 1010, 1015, 1020, 5},
    {"a frame late by a whole period resets the pace", 1010, 1021, 1031, 10},
    {"a long stall never brings a burst of frames", 1010, 5000, 5010, 10},
  };
  for (const FrameCase &c : cases) {
    // A copy, because the call changes it and the table is constant.
    int64_t due = c.due_before;
    EXPECT_EQ(frame_wait_ns(c.now, period, &due), c.wait) << c.what;
    EXPECT_EQ(due, c.due_after) << c.what;
  }
}

// Over a run of frames of varying length the cap holds the average to its rate.
TEST(FrameCap, TheRateHoldsOverManyFrames)
{
  // Whole-number division gives 16,666,666 nanoseconds, a fraction less than a sixtieth of a
  // second.
  const int64_t period = 1000000000 / 60;
  int64_t now = 5000, due = 0;
  const int64_t start = now;
  for (int frame = 0; frame < 600; frame++) {
    // At most 6 ms, well below the period of about 16.7 ms, so no frame is late enough to restart
    // the pace.
    now += (frame % 7) * 1000000;  // drawing takes 0 to 6 ms
    now += frame_wait_ns(now, period, &due);
  }
  // Each wait ends exactly on the due time, so 600 frames take 600 periods, a hair under ten
  // seconds.
  EXPECT_NEAR((double)(now - start) / 1e9, 10.0, 0.02);
}

// ---- the stop signals ----

TEST(StopSignals, EachEndsTheShowAtTheTopOfThePassLikeEscInEitherMode)
{
  // Must come before the first raise: by default each of these signals would end the test program.
  catch_stop_signals();
  for (int mode : {0, 1})
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      reset_world();
      set_credits_page(1);
      credits_mode = mode;
      clear_to_color(screen, makecol(1, 2, 3));
      // The pass before left the number standing, so this also shows that reset_world clears it
      // for each round.
      EXPECT_EQ(stop_signal, 0);
      // raise returns only after the handler has run, so the flag can be checked on the very next
      // line.
      raise(number);
      EXPECT_EQ(stop_signal, number) << "the handler notes the signal and nothing else";
      // Ticks left waiting on purpose: the pass has to return 0 before it takes any of them, so
      // the counter must still read 3 afterwards.
      tick_counter = 3;
      EXPECT_EQ(trace_of([] { EXPECT_EQ(main_loop_pass(), 0); }), "") << number << " mode " << mode;
      EXPECT_EQ(tick_counter.load(), 3) << number << " mode " << mode;
      EXPECT_EQ(show_tick, 0) << number << " mode " << mode;
      EXPECT_EQ(getpixel(screen, 100, 100), makecol(1, 2, 3)) << "nothing drawn";
    }
  // No reset_world follows the last round, so the flag is cleared by hand and the default actions
  // are restored for the tests that come later.
  stop_signal = 0;
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    signal(number, SIG_DFL);
}

// Blocked, a signal waits; unblocked, it is taken at once.
TEST(StopSignals, ABlockedSignalIsTakenOnceUnblocked)
{
  reset_world();
  catch_stop_signals();
  block_stop_signals();
  raise(SIGTERM);
  // Still 0 although the signal has been raised: it is pending, and the handler has not run.
  EXPECT_EQ(stop_signal, 0);
  unblock_stop_signals();
  // The pending signal is delivered before the unblocking call returns, so no waiting is needed
  // here.
  EXPECT_EQ(stop_signal, SIGTERM);
  stop_signal = 0;
  signal(SIGTERM, SIG_DFL);
}
