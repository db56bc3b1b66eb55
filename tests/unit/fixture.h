// fixture.h -- a headless Allegro, small worlds and fixture files made by the tests themselves.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "trace.h"

struct BITMAP;
struct MAP_CELL;

// Pixel values (16-bit) of the fixture tile set: tile i has a face of
// tile_face_color(i), wall rows of tile_wall_color(i, row) and an edge of tile_edge_color(i).
int tile_face_color(int tile);
int tile_wall_color(int tile, int row);
int tile_edge_color(int tile);

// Headless Allegro and fresh globals: a flat 100 x 72 grid of type 0 at height
// 8, ten fixture tiles, one small image per sprite slot, an empty actor list,
// the clock, camera, keys and credits at their start values.
void reset_world();

// The cell at (x, y) of the current grid.
MAP_CELL &cell(int x, int y);

// The text a callback prints on standard output, with what it left in the
// world update's line (update_walker alone leaves its counts there).
template <typename F> std::string trace_of(F &&body)
{
  fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  trace_flush();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A temporary folder filled with a complete, valid data set (tile set, terrain
// files and every sprite file); the process works in it until destroyed.
struct DataDir {
  std::string path;
  std::string previous;
  DataDir();
  ~DataDir();
  void write(const std::string &name, const std::string &content) const;
  void remove(const std::string &name) const;
  // A tile-set strip w pixels wide and h high, in the fixture colours.
  void write_tileset(int w, int h) const;
};

// 7,200 characters: every cell the same character.
std::string uniform_terrain(char c);

// Counts the occurrences of needle in text.
int count_of(const std::string &text, const std::string &needle);
