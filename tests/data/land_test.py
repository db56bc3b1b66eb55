#!/usr/bin/env python3
"""The island's paths, shores and waters read as a place people live in.

    python3 -m unittest land_test      # with ISLAND_TERRAIN=assets/terrain

Counted over assets/terrain/map.txt, with the huts, campfires and building
sites where the program puts them: a path leads to every hut's door (the cell
below the hut, where its picture's door is drawn), no path stops in the middle
of a field or breaks off and starts again a few cells on, the shallows hold no
hole of deep water, wet sand lies in bands rather than stray dark squares, and inland
water (the lagoon, the stream, the ponds) has a rim instead of grass running
into it.
"""
import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TERRAIN = os.environ.get("ISLAND_TERRAIN", os.path.join(ROOT, "assets", "terrain"))

GRASS, SAND, WET, PATH, FLOWERS = "0", "2", "3", "8", "9"
WATER = "45"
DEEP = "5"
# A patch of wet sand this small reads as a stray dark square, not a shore.
FEWEST_WET_CELLS = 3
SITE_SIZE = 3


def read_grid(name):
    with open(os.path.join(TERRAIN, name)) as f:
        return f.read().split()


def fixed_cells():
    """Huts and campfires from the cast table, the sites' top-left cells from
    the office events: the program's own sources, so a move there is seen."""
    with open(os.path.join(ROOT, "src", "actors", "list.cpp")) as f:
        cast = re.findall(r"\{(\d+), (\d+), (KIND_\w+)\}", f.read())
    with open(os.path.join(ROOT, "src", "show", "timeline.cpp")) as f:
        sites = re.findall(r"\{\d+, (\d+), (\d+), \d+, \d+\}", f.read())
    huts = sorted({(int(x), int(y)) for x, y, kind in cast if kind == "KIND_HUT"})
    fires = sorted({(int(x), int(y)) for x, y, kind in cast if kind == "KIND_CAMPFIRE"})
    return huts, fires, [(int(x), int(y)) for x, y in sites]


def neighbours(grid, x, y):
    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
        if 0 <= ny < len(grid) and 0 <= nx < len(grid[0]):
            yield nx, ny


def patches(grid, kind):
    """The 4-connected patches of cells of one type, as lists of cells."""
    seen, found = set(), []
    for y, row in enumerate(grid):
        for x, t in enumerate(row):
            if t != kind or (x, y) in seen:
                continue
            patch, stack = [], [(x, y)]
            seen.add((x, y))
            while stack:
                cx, cy = stack.pop()
                patch.append((cx, cy))
                for nx, ny in neighbours(grid, cx, cy):
                    if grid[ny][nx] == kind and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            found.append(sorted(patch))
    return found


def loose_path_ends(grid, landmarks):
    """Path cells with at most one path neighbour that touch none of: a
    landmark cell, sand or wet sand (a beach or a shore), water."""
    loose = []
    for y, row in enumerate(grid):
        for x, t in enumerate(row):
            if t != PATH:
                continue
            near = list(neighbours(grid, x, y))
            if sum(grid[ny][nx] == PATH for nx, ny in near) > 1:
                continue
            if any((nx, ny) in landmarks or grid[ny][nx] in SAND + WET + WATER for nx, ny in near):
                continue
            loose.append((x, y))
    return loose


def path_gaps(grid, landmarks, widest=6):
    """Path ends that look across a few cells of land at more path straight
    ahead: from the camera the path stops and starts again. Returns (end,
    resumes) pairs; a landmark or water in between makes the break a stop."""
    gaps = []
    for y, row in enumerate(grid):
        for x, t in enumerate(row):
            if t != PATH:
                continue
            came = [(nx, ny) for nx, ny in neighbours(grid, x, y) if grid[ny][nx] == PATH]
            if len(came) != 1:
                continue
            dx, dy = x - came[0][0], y - came[0][1]
            for step in range(1, widest + 2):
                cx, cy = x + dx * step, y + dy * step
                if not (0 <= cy < len(grid) and 0 <= cx < len(grid[0])):
                    break
                if (cx, cy) in landmarks or grid[cy][cx] in WATER:
                    break
                if grid[cy][cx] == PATH:
                    if step > 1:
                        gaps.append(((x, y), (cx, cy)))
                    break
    return sorted(gaps)


def deep_pockets(grid):
    """Deep water of the sea that the open deep water does not reach: holes
    in the shallows."""
    rows, cols = len(grid), len(grid[0])
    stack = [(x, y) for y in range(rows) for x in range(cols)
             if (x in (0, cols - 1) or y in (0, rows - 1)) and grid[y][x] == DEEP]
    open_sea = set(stack)
    while stack:
        x, y = stack.pop()
        for nx, ny in neighbours(grid, x, y):
            if grid[ny][nx] == DEEP and (nx, ny) not in open_sea:
                open_sea.add((nx, ny))
                stack.append((nx, ny))
    inland = set(inland_water(grid))
    return [(x, y) for y in range(rows) for x in range(cols)
            if grid[y][x] == DEEP and (x, y) not in open_sea and (x, y) not in inland]


def inland_water(grid):
    """Water cells the sea (water reached from the map's border) does not reach."""
    rows, cols = len(grid), len(grid[0])
    stack = [(x, y) for y in range(rows) for x in range(cols)
             if (x in (0, cols - 1) or y in (0, rows - 1)) and grid[y][x] in WATER]
    sea = set(stack)
    while stack:
        x, y = stack.pop()
        for nx, ny in neighbours(grid, x, y):
            if grid[ny][nx] in WATER and (nx, ny) not in sea:
                sea.add((nx, ny))
                stack.append((nx, ny))
    return [(x, y) for y in range(rows) for x in range(cols) if grid[y][x] in WATER and (x, y) not in sea]


def bare_shore(grid):
    """Plain grass or flower cells beside inland water."""
    return sorted({(nx, ny) for x, y in inland_water(grid) for nx, ny in neighbours(grid, x, y)
                   if grid[ny][nx] in GRASS + FLOWERS})


class Counters(unittest.TestCase):
    """The counts on small grids whose answer is plain to see."""

    def test_path_ends(self):
        cases = [
            # (what, grid, landmarks, loose ends)
            ("a path stopping in a field", ["000", "888", "000"], set(), [(0, 1), (2, 1)]),
            ("one end at a hut, one on a beach", ["000", "888", "002"], {(0, 0)}, []),
            ("a lone path cell", ["000", "080", "000"], set(), [(1, 1)]),
            ("a loop has no ends", ["888", "808", "888"], set(), []),
            ("an end by water", ["0000", "8884"], set(), [(0, 1)]),
        ]
        for what, grid, landmarks, loose in cases:
            with self.subTest(what):
                self.assertEqual(loose_path_ends(grid, landmarks), loose)

    def test_path_gaps(self):
        cases = [
            # (what, grid, landmarks, gaps)
            ("a path broken by sand", ["0000000", "8822888", "0000000"], set(),
             [((1, 1), (4, 1)), ((4, 1), (1, 1))]),
            ("broken by one cell of grass", ["08000", "08080", "00080"], set(), []),
            ("a straight break down a column", ["080", "080", "000", "080", "080"], set(),
             [((1, 1), (1, 3)), ((1, 3), (1, 1))]),
            ("a hut in between", ["88088"], {(2, 0)}, []),
            ("a stream in between", ["88488"], set(), []),
            ("too far apart to be one path", ["880000000088"], set(), []),
        ]
        for what, grid, landmarks, gaps in cases:
            with self.subTest(what):
                self.assertEqual(path_gaps(grid, landmarks), gaps)

    def test_deep_pockets(self):
        cases = [
            ("a hole in the shallows", ["55555", "44444", "45444", "00000"], [(1, 2)]),
            ("a deep inlet joined to the sea", ["55555", "44544", "44544", "00000"], []),
            ("the deep middle of an inland pool", ["55555", "44444", "00000", "04540", "00000"], []),
        ]
        for what, grid, pockets in cases:
            with self.subTest(what):
                self.assertEqual(deep_pockets(grid), pockets)

    def test_wet_patches(self):
        self.assertEqual(patches(["303", "030", "333"], WET),
                         [[(0, 0)], [(2, 0)], [(0, 2), (1, 1), (1, 2), (2, 2)]])

    def test_bare_shore(self):
        cases = [
            ("a pond in grass", ["000", "040", "000"], [(0, 1), (1, 0), (1, 2), (2, 1)]),
            ("a pond ringed by sand and reeds", ["000", "020", "242", "010"], []),
            ("the sea's grass shore does not count", ["0400", "4444"], []),
        ]
        for what, grid, bare in cases:
            with self.subTest(what):
                self.assertEqual(bare_shore(grid), bare)


class Island(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.types = read_grid("map.txt")
        cls.huts, cls.fires, cls.sites = fixed_cells()

    def test_the_program_tables_were_found(self):
        self.assertEqual(len(self.huts), 4)
        self.assertEqual(len(self.fires), 4)
        self.assertEqual(len(self.sites), 2)

    def test_a_path_reaches_every_hut_door(self):
        for x, y in self.huts:
            with self.subTest(hut=(x, y)):
                self.assertEqual(self.types[y + 1][x], PATH, "the door cell below the hut is not a path")
                door = next(p for p in patches(self.types, PATH) if (x, y + 1) in p)
                self.assertGreater(len(door), 3, "the door's path leads nowhere")

    def test_no_path_stops_in_a_field(self):
        landmarks = set(self.huts) | set(self.fires)
        for sx, sy in self.sites:
            landmarks.update((sx + dx, sy + dy) for dx in range(SITE_SIZE) for dy in range(SITE_SIZE))
        self.assertEqual(loose_path_ends(self.types, landmarks), [])

    def test_no_path_stops_and_starts_again(self):
        # The building sites are bare ground until their offices go up, so a
        # path may cross them but must not break off at them.
        landmarks = set(self.huts) | set(self.fires)
        self.assertEqual(path_gaps(self.types, landmarks), [], "path breaks (end, where it resumes)")

    def test_the_shallows_have_no_deep_holes(self):
        self.assertEqual(deep_pockets(self.types), [], "deep water ringed by shallows (column, row)")

    def test_wet_sand_lies_in_bands(self):
        small = [p for p in patches(self.types, WET) if len(p) < FEWEST_WET_CELLS]
        self.assertEqual(small, [], "stray wet sand (column, row)")

    def test_inland_water_has_a_rim(self):
        self.assertGreater(len(inland_water(self.types)), 0)
        self.assertEqual(bare_shore(self.types), [], "grass or flowers at the water's edge (column, row)")


if __name__ == "__main__":
    unittest.main()
