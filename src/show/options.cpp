// options.cpp -- reads the command line with getopt_long; main acts on the result.
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// An fps of 0 stands for no cap: main calls wait_for_frame only when it is not 0.
OPTIONS options = {VIDEO_AUTO, SCALE_LARGEST, 0};

// The limits 8 and 1000 are typed out here and again in the messages of parse_options, so a change
// to SCALE_MAX or FPS_MAX has to be carried into both texts.
const char usage_text[] =
    "Usage: island [OPTION]...\n"
    "A self-running island show with music; it ends by itself after six minutes.\n"
    "It reads its data files from the working directory when that holds map.dat or\n"
    "height.dat (the data folder of its sources), and otherwise from the folder it was\n"
    "installed with, " ISLAND_INSTALLED_DATA_DIR ". The trace goes to standard output.\n"
    "\n"
    "By default the show fills the screen: the 320 x 240 picture is enlarged by the\n"
    "largest whole number that fits, centred on black. Without full screen it opens a\n"
    "window as large as the desktop allows.\n"
    "\n"
    "Options:\n"
    "  --window        show the picture in a window\n"
    "  --fullscreen    show the picture full screen, or fail\n"
    "  --scale N       enlarge the picture N times, 1 to 8; --scale 1 alone sets the\n"
    "                  library's own 320 x 240 mode\n"
    "  --fps N         draw at most N frames a second, 1 to 1000 (default: as many as\n"
    "                  the machine can); the clock and the world keep their pace, the\n"
    "                  walkers' steps follow the frame rate\n"
    "  --help          print this text and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Keys:\n"
    "  arrow keys      move the camera\n"
    "  Space, Q        put a sync marker into the trace\n"
    "  Esc             end the show\n"
    "\n"
    "Exit status:\n"
    "  0        the show ended by itself, or by Esc\n"
    "  1        no graphics mode could be set (\"Video Error: ...\" on standard output)\n"
    "  2        a data file is missing or broken, or the command line is wrong\n"
    "  128+N    ended by signal N (INT 130, HUP 129, QUIT 131, TERM 143)\n";

// Numbering from 256 keeps these clear of the character codes getopt_long also returns, such as
// ':' and '?'.
enum { OPT_WINDOW = 256, OPT_FULLSCREEN, OPT_SCALE, OPT_FPS, OPT_HELP, OPT_VERSION };

// With a NULL flag field, getopt_long returns the last field of the entry; the zero entry ends the
// table.
static const struct option long_options[] = {
  {"window", no_argument, NULL, OPT_WINDOW},
  {"fullscreen", no_argument, NULL, OPT_FULLSCREEN},
  {"scale", required_argument, NULL, OPT_SCALE},
  {"fps", required_argument, NULL, OPT_FPS},
  {"help", no_argument, NULL, OPT_HELP},
  {"version", no_argument, NULL, OPT_VERSION},
  {NULL, 0, NULL, 0},
};

// A whole number from low to high, all of the text, or -1.
static int32_t whole_number(const char *text, int32_t low, int32_t high)
{
  char *end;
  // strtol leaves errno alone on success, so an old error would otherwise pass for an overflow.
  errno = 0;
  long value = strtol(text, &end, 10);
  // No digits leaves end at text, and "12x" leaves it at the x; both are refused. The range is
  // tested on the long, before it is narrowed.
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
    return -1;
  return (int32_t)value;
}

static int bad(char *why, size_t why_size, const char *fault, const char *what)
{
  snprintf(why, why_size, "island: %s '%s'; see island --help", fault, what);
  return OPTIONS_BAD;
}

// On OPTIONS_BAD, out may already hold the options read before the fault. A repeated --scale or
// --fps overwrites the earlier value.
int parse_options(int argc, char **argv, OPTIONS *out, char *why, size_t why_size)
{
  *out = OPTIONS{VIDEO_AUTO, SCALE_LARGEST, 0};
  int result = OPTIONS_RUN;
  opterr = 0;  // the faults are reported here, in one line
  optind = 0;  // a fresh scan, however often this is called
  for (;;) {
    // Taken before getopt_long moves optind, so a fault can name its own word: in "--scale 3
    // --bogus" the second round starts with at = 3, which is "--bogus".
    int at = optind ? optind : 1;
    // The '+' stops the scan at the first word that is no option; the ':' makes a missing value
    // come back as ':' instead of '?'.
    int option = getopt_long(argc, argv, "+:", long_options, NULL);
    if (option == -1)
      break;
    switch (option) {
    case OPT_WINDOW:
    case OPT_FULLSCREEN: {
      int32_t video = option == OPT_WINDOW ? VIDEO_WINDOW : VIDEO_FULLSCREEN;
      // Repeating the same option is accepted; only the opposite one is a fault.
      if (out->video != VIDEO_AUTO && out->video != video)
        return bad(why, why_size, "--window and --fullscreen cannot go together, at", argv[at]);
      out->video = video;
      break;
    }
    case OPT_SCALE:
      out->scale = whole_number(optarg, 1, SCALE_MAX);
      if (out->scale < 0)
        return bad(why, why_size, "--scale takes a whole number from 1 to 8, not", optarg);
      break;
    case OPT_FPS:
      // Since 0 is refused, an fps of 0 can only mean that the option was not given.
      out->fps = whole_number(optarg, 1, FPS_MAX);
      if (out->fps < 0)
        return bad(why, why_size, "--fps takes a whole number from 1 to 1000, not", optarg);
      break;
    case OPT_HELP:
      // The first of --help and --version wins, but scanning goes on, so a later fault still
      // returns OPTIONS_BAD.
      if (result == OPTIONS_RUN)
        result = OPTIONS_HELP;
      break;
    case OPT_VERSION:
      if (result == OPTIONS_RUN)
        result = OPTIONS_VERSION;
      break;
    case ':':
      return bad(why, why_size, "missing value for", argv[at]);
    // Also reached when a value is attached to an option that takes none, as in "--help=1".
    default:
      return bad(why, why_size, "unknown option", argv[at]);
    }
  }
  if (optind < argc)
    return bad(why, why_size, "stray argument", argv[optind]);
  return result;
}
