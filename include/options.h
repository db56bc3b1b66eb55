// options.h -- the command line: how the picture is shown and an optional frame cap.
#pragma once
#include <cstddef>
#include <cstdint>

enum { VIDEO_AUTO = 0, VIDEO_WINDOW = 1, VIDEO_FULLSCREEN = 2 };
enum { SCALE_LARGEST = 0, SCALE_MAX = 8, FPS_MAX = 1000 };
// What parse_options found the program should do.
enum { OPTIONS_RUN = 0, OPTIONS_HELP = 1, OPTIONS_VERSION = 2, OPTIONS_BAD = 3 };
enum { EXIT_USAGE = 2 };  // a bad command line, as for a bad data file

typedef struct OPTIONS {
  int32_t video;  // VIDEO_AUTO (full screen, else a window, else the library's choice), VIDEO_WINDOW, VIDEO_FULLSCREEN
  int32_t scale;  // 1..SCALE_MAX, or SCALE_LARGEST: the largest whole scale that fits
  int32_t fps;    // frames a second at most, 1..FPS_MAX; 0 draws as fast as it can
} OPTIONS;

extern OPTIONS options;  // the command line of this run; all defaults until main parses it
extern const char usage_text[];  // what --help prints

// Reads argv into *out (defaults first). On OPTIONS_BAD, `why` holds one line
// (no line end) naming the fault and pointing to --help. Pure: no output.
int parse_options(int argc, char **argv, OPTIONS *out, char *why, size_t why_size);
