// world.h -- the shipped island loaded headless, grown crowds and the show driven tick by tick,
// shared by the benchmarks.
#pragma once
#include <cstdint>
#include <vector>

#include "headless.h"

// The island as the program has it after start-up, from the files in data/, with
// the random generator seeded with 1 (load_island). The old world is kept reachable.
void fresh_world();

// Runs world updates as the show does (with its two office blocks) until the
// list holds at least this many actors: the huts' islanders spread out from
// their huts on their own, as they do by the credits.
void grow_crowd(int actors);

// A fresh world with at least this many actors and the camera on the path view where
// they stand thickest; with the initial cast, the show's start view.
void world_with(int actors);

// The huts, and holding them back from their next islander so that a crowd keeps its size.
std::vector<ACTOR *> hold_huts();
void hold_back(const std::vector<ACTOR *> &huts);

// Actors draw_actors would hand to draw_sprite with the camera at (x, y).
int actors_in_view(int x, int y);

// Allocations (malloc, calloc, realloc) made in this process so far; counted only
// where the benchmark binary replaces the allocator's entry points (alloc_count.cpp,
// left out of sanitizer builds), else always 0.
extern uint64_t allocations;
