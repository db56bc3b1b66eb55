// bad_input.h -- the one way start-up reports a broken data file.
#pragma once

enum { EXIT_BAD_INPUT = 2 };

// Prints "island: FILE: MESSAGE" as one line on standard error and exits with
// status 2; Allegro's exit handler restores the display on the way out.
[[noreturn]] void bad_input(const char *file, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
