#!/usr/bin/env python3
"""The island's terrain sources read as landscape, not as a quilt of scratches.

    python3 -m unittest island_layout_test      # with ISLAND_TERRAIN=assets/terrain

Counted over assets/terrain/map.txt and height.txt: hardly any cell stands
alone at its height (a one-cell bump or pit shows as a stray dash of wall),
plain grass covers at most 40 % of the land, the rest being woods,
meadows, paths, rock and sand; woods and meadows grow in clumps rather than
as single-cell specks, woods and rock have rounded outlines rather than
the straight sides of boxes or one-cell teeth, and paths wander in stairs and bends instead
of running straight and turning square; every rock either meets the
water or shows a face, since rock lying level in the grass reads as paving;
no bank in the open grass is a lone dash of one or two cells; and no
stretch of lawn lies wide and empty, with nothing in it for a long way.
"""
import os
import unittest

from land_test import patches

HERE = os.path.dirname(os.path.abspath(__file__))
TERRAIN = os.environ.get("ISLAND_TERRAIN", os.path.join(HERE, "..", "..", "assets", "terrain"))

GRASS, WOODS, SAND, ROCK, PATH, FLOWERS = "0", "1", "2", "7", "8", "9"
WATER = "45"
MOST_LONE_CELLS = 5
MOST_GRASS_SHARE = 0.40
# A few lone bushes where the grass meets the beach are fine; reeds beside
# water are a pond's rim, not specks.
MOST_LONE_TREES = 6
# A flower patch smaller than this reads as a dot, not a meadow.
FEWEST_MEADOW_CELLS = 6
# Share of path cells where the path turns: a path of long straight runs
# with square corners has few, a wandering one many.
FEWEST_PATH_TURNS = 0.25
# A patch of woods or rock whose side runs straight for longer than this
# reads as a box dropped on the map.
LONGEST_STRAIGHT_SIDE = 4
# A plain-grass cell farther than this (in cells) from anything that is not
# plain grass lies in a lawn about six cells across with nothing in it: at
# the camera's scale an empty field filling half the screen.
MOST_EMPTY_LAWN_RADIUS = 3.0


def read_grid(name):
    with open(os.path.join(TERRAIN, name)) as f:
        return f.read().split()


def lone_cells(types, heights):
    """Land cells whose height digit matches none of their four neighbours';
    water never matches, and the grid's edge has no neighbour."""
    rows, cols = len(types), len(types[0])
    found = []
    for y in range(rows):
        for x in range(cols):
            if types[y][x] in WATER:
                continue
            same = False
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= nx < cols and 0 <= ny < rows and types[ny][nx] not in WATER:
                    same = same or heights[ny][nx] == heights[y][x]
            if not same:
                found.append((x, y))
    return found


def around(types, x, y):
    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
        if 0 <= ny < len(types) and 0 <= nx < len(types[0]):
            yield nx, ny


def patch_sizes(types, kind):
    """Cell counts of the 4-connected patches of one type, with the patch's
    first cell in reading order."""
    return [(len(patch), min(patch, key=lambda c: (c[1], c[0]))) for patch in patches(types, kind)]


def lone_trees(types):
    """Single woods cells in the open: no woods beside them and no water."""
    return [cell for size, cell in patch_sizes(types, WOODS)
            if size == 1 and not any(types[ny][nx] in WATER for nx, ny in around(types, *cell))]


def spurs(types):
    """Woods or rock cells with just one neighbour of their own kind: a
    one-cell tooth on a patch's edge, noise at map scale. Cells beside water
    (reeds, sea cliffs, a headland's tip) are shore, not teeth."""
    found = []
    for y, row in enumerate(types):
        for x, t in enumerate(row):
            if t not in WOODS + ROCK:
                continue
            near = [types[ny][nx] for nx, ny in around(types, x, y)]
            if near.count(t) == 1 and not any(n in WATER for n in near):
                found.append((x, y))
    return found


def path_turn_share(types):
    """The share of path cells with exactly two path neighbours at a right angle."""
    cells = turns = 0
    for y, row in enumerate(types):
        for x, t in enumerate(row):
            if t != PATH:
                continue
            cells += 1
            near = [(nx - x, ny - y) for nx, ny in around(types, x, y) if types[ny][nx] == PATH]
            if len(near) == 2 and near[0][0] != -near[1][0]:
                turns += 1
    return turns / float(cells) if cells else 0.0


def straight_sides(types, kinds, longest):
    """Runs of more than longest cells of one kind that all have another
    kind (or the grid's edge) on the same side: (length, kind, first cell,
    side as a step)."""
    rows, cols = len(types), len(types[0])
    found = []
    for kind in kinds:
        for out in ((0, -1), (0, 1), (-1, 0), (1, 0)):
            along = (1, 0) if out[1] else (0, 1)

            def edge(x, y):
                if not (0 <= x < cols and 0 <= y < rows) or types[y][x] != kind:
                    return False
                nx, ny = x + out[0], y + out[1]
                return not (0 <= nx < cols and 0 <= ny < rows) or types[ny][nx] != kind

            for y in range(rows):
                for x in range(cols):
                    if edge(x, y) and not edge(x - along[0], y - along[1]):
                        n = 0
                        while edge(x + along[0] * n, y + along[1] * n):
                            n += 1
                        if n > longest:
                            found.append((n, kind, (x, y), out))
    return sorted(found)


def faceless_rocks(types, heights):
    """The first cells of rock patches that neither touch water nor show a
    face. Only banks facing the viewer (south) are drawn, so a rock shows a
    face only where one of its cells stands above the land south of it or
    lies at the foot of a bank north of it; a height change to the east,
    west or north of a rock shows nothing."""
    rows = len(types)
    found = []
    for patch in patches(types, ROCK):
        cells = set(patch)
        shore = any(types[ny][nx] in WATER for x, y in patch for nx, ny in around(types, x, y))
        face = False
        for x, y in patch:
            if y + 1 < rows and types[y + 1][x] not in WATER and heights[y][x] > heights[y + 1][x]:
                face = True
            if y > 0 and (x, y - 1) not in cells and types[y - 1][x] not in WATER and \
                    heights[y - 1][x] > heights[y][x]:
                face = True
        if not shore and not face:
            found.append(patch[0])
    return found


def lawn_dashes(types, heights):
    """The first cells of banks (land higher than the land south of it) one
    or two cells long on plain grass with no other bank in the cells round
    them, corners included: from the camera each is a stray dash."""
    rows, cols = len(types), len(types[0])

    def bank(x, y):
        return 0 <= x < cols and 0 <= y < rows - 1 and types[y][x] not in WATER and \
            types[y + 1][x] not in WATER and heights[y][x] > heights[y + 1][x]

    found = []
    for y in range(rows - 1):
        x = 0
        while x < cols:
            start = x
            while bank(x, y):
                x += 1
            if x == start:
                x += 1
                continue
            run = [(cx, y) for cx in range(start, x)]
            ring = {(cx + dx, y + dy) for cx, _ in run for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - set(run)
            if len(run) <= 2 and all(types[y][cx] == GRASS for cx, _ in run) and \
                    not any(bank(*c) for c in ring):
                found.append(run[0])
    return found


def emptiest_lawn(types):
    """The plain-grass cell farthest from anything else (woods, flowers,
    sand, rock, a path, water), as (distance in cells, cell); the first in
    reading order on a tie, (0.0, None) with no grass at all."""
    others = [(x, y) for y, row in enumerate(types) for x, t in enumerate(row) if t != GRASS]
    best = (0.0, None)
    for y, row in enumerate(types):
        for x, t in enumerate(row):
            if t == GRASS and others:
                room = min((x - ox) ** 2 + (y - oy) ** 2 for ox, oy in others) ** 0.5
                if room > best[0]:
                    best = (room, (x, y))
    return best


def grass_share(types):
    land = [t for row in types for t in row if t not in WATER]
    return sum(t == GRASS for t in land) / float(len(land))


class Counters(unittest.TestCase):
    """The counts on small grids whose answer is plain to see."""

    def test_lone_cells(self):
        cases = [
            # (what, types, heights, lone cells)
            ("a bump in a plain", ["000", "000", "000"], ["111", "121", "111"], [(1, 1)]),
            ("a pit in a plain", ["000", "000", "000"], ["222", "212", "222"], [(1, 1)]),
            ("a two-cell ledge is a bank, not a bump", ["0000", "0000", "0000"],
             ["1111", "1221", "1111"], []),
            ("a cell on a slope rising both ways", ["000", "000", "000"],
             ["123", "234", "345"], [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (2, 1),
                                     (0, 2), (1, 2), (2, 2)]),
            ("water beside it does not keep it company", ["454", "404", "454"],
             ["---", "-0-", "---"], [(1, 1)]),
            ("level land by water", ["400", "400"], ["-11", "-11"], []),
        ]
        for what, types, heights, lone in cases:
            with self.subTest(what):
                self.assertEqual(lone_cells(types, heights), lone)

    def test_lone_trees(self):
        cases = [
            # (what, types, lone trees)
            ("a tree in a field", ["000", "010", "000"], [(1, 1)]),
            ("a clump of two", ["000", "011", "000"], []),
            ("a reed by a pond", ["000", "014", "000"], []),
            ("touching at a corner only", ["100", "010", "002"], [(0, 0), (1, 1)]),
        ]
        for what, types, lone in cases:
            with self.subTest(what):
                self.assertEqual(lone_trees(types), lone)

    def test_spurs(self):
        cases = [
            # (what, types, spurs)
            ("a tooth on a wood's edge", ["00100", "11111", "11111"], [(2, 0)]),
            ("a lobe two cells wide", ["01100", "11111", "11111"], []),
            ("a rock tooth; a tree against rock has no woods beside it", ["00700", "77777", "77777", "00100"],
             [(2, 0)]),
            ("a tip by the sea is shore", ["45454", "00700", "77777", "77777"], []),
            ("a lone tree is not a tooth", ["000", "010", "000"], []),
            ("a line of one-cell width ends in teeth", ["0000", "1111", "0000"], [(0, 1), (3, 1)]),
        ]
        for what, types, found in cases:
            with self.subTest(what):
                self.assertEqual(spurs(types), found)

    def test_path_turns(self):
        cases = [
            # (what, types, share)
            ("a straight path", ["8888"], 0.0),
            ("one square corner", ["888", "008", "008"], 0.2),
            ("a stair", ["8800", "0880", "0088"], 4 / 6.0),
            ("a crossing is no turn", ["080", "888", "080"], 0.0),
        ]
        for what, types, share in cases:
            with self.subTest(what):
                self.assertAlmostEqual(path_turn_share(types), share)

    def test_straight_sides(self):
        cases = [
            # (what, types, straight sides longer than 4)
            ("a box of woods five wide", ["0000000", "0111110", "0111110", "0000000"],
             [(5, WOODS, (1, 1), (0, -1)), (5, WOODS, (1, 2), (0, 1))]),
            ("four wide is short enough", ["000000", "011110", "011110", "000000"], []),
            ("a notch above, a lobe below", ["0000000", "0110110", "0111110", "0001000"], []),
            ("a lobe breaks it too", ["0001000", "0111110", "0111110", "0000000"],
             [(5, WOODS, (1, 2), (0, 1))]),
            ("a side down a column", ["000", "070", "070", "070", "070", "070", "000"],
             [(5, ROCK, (1, 1), (-1, 0)), (5, ROCK, (1, 1), (1, 0))]),
            ("another kind beside it still makes a side", ["77777", "11111"],
             [(5, WOODS, (0, 1), (0, -1)), (5, WOODS, (0, 1), (0, 1)),
              (5, ROCK, (0, 0), (0, -1)), (5, ROCK, (0, 0), (0, 1))]),
            ("grass and paths are not counted", ["888888", "000000"], []),
        ]
        for what, types, sides in cases:
            with self.subTest(what):
                self.assertEqual(straight_sides(types, WOODS + ROCK, 4), sorted(sides))

    def test_faceless_rocks(self):
        cases = [
            # (what, types, heights, faceless rocks)
            ("a rock level with a lawn", ["0000", "0770", "0770", "0000"],
             ["2222", "2222", "2222", "2222"], [(1, 1)]),
            ("a rock raised above the lawn south of it", ["0000", "0770", "0770", "0000"],
             ["3333", "3443", "3443", "3333"], []),
            ("a rock whose east side rises to a ridge shows nothing", ["0000", "0770", "0770", "0000"],
             ["2233", "2233", "2233", "2233"], [(1, 1)]),
            ("a rock at the foot of a bank", ["0000", "0770", "0770", "0000"],
             ["4444", "2222", "2222", "2222"], []),
            ("a rock by the sea", ["0000", "0770", "0770", "0455"],
             ["1111", "1111", "1111", "1---"], []),
            ("a rock with a step inside it", ["0000", "0770", "0770", "0000"],
             ["2222", "2332", "2222", "2222"], []),
            ("each patch is judged alone", ["70007", "70007"], ["21111", "11111"], [(4, 0)]),
        ]
        for what, types, heights, found in cases:
            with self.subTest(what):
                self.assertEqual(faceless_rocks(types, heights), found)

    def test_lawn_dashes(self):
        cases = [
            # (what, types, heights, dashes)
            ("a one-cell bank in a lawn", ["00000", "00000", "00000"], ["22322", "22222", "22222"], [(2, 0)]),
            ("a two-cell bank", ["00000", "00000"], ["23322", "22222"], [(1, 0)]),
            ("three cells make a contour", ["00000", "00000"], ["23332", "22222"], []),
            ("a bank in a stair with another", ["00000", "00000", "00000"],
             ["22333", "22233", "22222"], []),
            ("a bank on woods is foliage, not a dash", ["00100", "00000"], ["22322", "22222"], []),
            ("a step down to the water is a shore", ["00000", "00455"], ["22322", "22-22"], []),
        ]
        for what, types, heights, found in cases:
            with self.subTest(what):
                self.assertEqual(lawn_dashes(types, heights), found)

    def test_emptiest_lawn(self):
        ring = ["2222222", "2000002", "2000002", "2000002", "2000002", "2000002", "2222222"]
        tree = ring[:3] + ["2001002"] + ring[4:]
        cases = [
            # (what, types, distance, cell)
            ("the middle of a lawn ringed by sand", ring, 3.0, (3, 3)),
            ("a tree in the middle leaves only corners of room", tree, 2 ** 0.5, (2, 2)),
            ("a meadow counts as something", ring[:3] + ["2009002"] + ring[4:], 2 ** 0.5, (2, 2)),
            ("a lawn beside water", ["000", "000", "455"], 2.0, (0, 0)),
            ("no grass at all", ["22", "22"], 0.0, None),
        ]
        for what, types, distance, cell in cases:
            with self.subTest(what):
                found = emptiest_lawn(types)
                self.assertAlmostEqual(found[0], distance)
                self.assertEqual(found[1], cell)

    def test_grass_share_counts_land_only(self):
        self.assertAlmostEqual(grass_share(["0155", "0945"]), 0.5)
        self.assertAlmostEqual(grass_share(["1234"]), 0.0)


class Island(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.types = read_grid("map.txt")
        cls.heights = read_grid("height.txt")

    def test_grids_agree_in_shape(self):
        self.assertEqual([len(r) for r in self.types], [len(r) for r in self.heights])

    def test_hardly_any_cell_stands_alone_at_its_height(self):
        lone = lone_cells(self.types, self.heights)
        self.assertLessEqual(len(lone), MOST_LONE_CELLS,
                             "lone height cells (column, row): %s" % lone)

    def test_woods_grow_in_clumps_not_specks(self):
        lone = lone_trees(self.types)
        self.assertLessEqual(len(lone), MOST_LONE_TREES, "lone trees (column, row): %s" % lone)

    def test_flowers_grow_in_meadows_not_dots(self):
        small = [cell for size, cell in patch_sizes(self.types, FLOWERS) if size < FEWEST_MEADOW_CELLS]
        self.assertEqual(small, [], "flower patches too small to read as meadows (a cell of each)")

    def test_woods_and_rock_have_no_long_straight_sides(self):
        sides = straight_sides(self.types, WOODS + ROCK, LONGEST_STRAIGHT_SIDE)
        self.assertEqual(sides, [], "straight sides (length, type, first cell, side)")

    def test_woods_and_rock_edges_have_no_one_cell_teeth(self):
        self.assertEqual(spurs(self.types), [], "one-cell teeth (column, row)")

    def test_every_rock_meets_water_or_shows_a_face(self):
        self.assertEqual(faceless_rocks(self.types, self.heights), [],
                         "rock patches lying level in the grass (first cell)")

    def test_banks_in_the_lawns_are_not_lone_dashes(self):
        self.assertEqual(lawn_dashes(self.types, self.heights), [],
                         "banks of one or two cells alone in the grass (first cell)")

    def test_no_lawn_lies_wide_and_empty(self):
        room, cell = emptiest_lawn(self.types)
        self.assertLessEqual(room, MOST_EMPTY_LAWN_RADIUS + 1e-9,
                             "plain grass at %s is %.2f cells from anything else" % (cell, room))

    def test_paths_wander(self):
        self.assertGreaterEqual(path_turn_share(self.types), FEWEST_PATH_TURNS)

    def test_plain_grass_is_at_most_forty_percent_of_the_land(self):
        share = grass_share(self.types)
        self.assertLessEqual(share, MOST_GRASS_SHARE, "plain grass is %.1f %% of the land" % (100 * share))


if __name__ == "__main__":
    unittest.main()
