// bad_input.h -- the one way start-up reports a broken data file.
#pragma once

#include <cstdio>

enum { EXIT_BAD_INPUT = 2 };

// Prints "island: FILE: MESSAGE" as one line on standard error and exits with
// status 2; Allegro's exit handler restores the display on the way out.
[[noreturn]] void bad_input(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Opens a data file for reading, only when it is a regular file, and without
// ever waiting: a FIFO in its place would hold up the open or the first read
// for ever, and a directory, socket or device is no picture or terrain. Null
// with *fault set ("is a directory", "is not a regular file", "cannot be read:
// REASON") otherwise.
FILE *open_data_file(const char *name, const char **fault);
