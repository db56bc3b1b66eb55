// bad_input.cpp -- one clear line on standard error for a broken data file, then status 2.
#include "bad_input.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void bad_input(const char *file, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  fprintf(stderr, "island: %s: ", file);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  // The trace written so far is kept; Allegro's exit handler restores the display.
  fflush(stdout);
  exit(EXIT_BAD_INPUT);
}
