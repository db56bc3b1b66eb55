#!/usr/bin/env python3
"""The island's terrain sources read as landscape, not as a quilt of scratches.

    python3 -m unittest island_layout_test      # with ISLAND_TERRAIN=assets/terrain

Counted over assets/terrain/map.txt and height.txt: hardly any cell stands
alone at its height (a one-cell bump or pit shows as a stray dash of wall),
and plain grass covers at most 40 % of the land, the rest being woods,
meadows, paths, rock and sand.
"""
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TERRAIN = os.environ.get("ISLAND_TERRAIN", os.path.join(HERE, "..", "..", "assets", "terrain"))

GRASS = "0"
WATER = "45"
MOST_LONE_CELLS = 5
MOST_GRASS_SHARE = 0.40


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

    def test_plain_grass_is_at_most_forty_percent_of_the_land(self):
        share = grass_share(self.types)
        self.assertLessEqual(share, MOST_GRASS_SHARE, "plain grass is %.1f %% of the land" % (100 * share))


if __name__ == "__main__":
    unittest.main()
