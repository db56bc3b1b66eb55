// data.h -- the data files the show loads, and the checks that stop start-up at a broken one.
// Called by start-up, the terrain loader, the sprite loader and the sound layer;
// calls nothing of the show.
#pragma once

#include <cstdio>

// The files read from the working directory; the sprite files are named in the
// actors' sprite sets.
const char TILESET_FILE[] = "tileset.bmp";
const char MAP_FILE[] = "map.dat";
const char HEIGHT_FILE[] = "height.dat";
const char MUSIC_FILE[] = "animation.mp3";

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

// Null when the file is a BMP that the loader reads safely: uncompressed (or
// bit-field) pixels of 1 to 32 bits, at most max_width x max_height pixels, and
// all its pixel rows present. Otherwise a short description of the fault, for
// the start-up error line.
const char *bmp_fault(const char *name, int max_width, int max_height);
