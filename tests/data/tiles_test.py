"""The terrain tiles: open ground and water join without a grid between cells, woods and
rock keep their darker outline, a south drop of one height step still shows without the
strips between walls cutting it into boxes, a grass bank reads as a shadow under a lip,
rock reads as lumps rather than paving, the sea carries a few soft waves that run on from
cell to cell, the deep calmer than the shallows, flowers are small scattered blooms, the
grass stays quiet enough to repeat, and a path stands apart from the beach it crosses."""
import statistics
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))
import make_data  # noqa: E402

ASSETS = os.path.join(HERE, "..", "..", "assets")

GRASS, WOODS, SAND, WET_SAND, SHALLOW, DEEP, ROCK, PATH, FLOWERS = 0, 1, 2, 3, 4, 5, 7, 8, 9
# Cells of these types lie side by side over large areas: any line around them tiles
# the ground into a visible grid.
QUIET = {GRASS: "grass", FLOWERS: "flowers", SAND: "sand", WET_SAND: "wet sand",
         SHALLOW: "shallow water", DEEP: "deep water", PATH: "path"}
OUTLINED = {WOODS: "woods", ROCK: "rock"}
# Quiet land: with no outline to mark it, a one-step drop shows only through its wall.
STEPPED = {GRASS: "grass", FLOWERS: "flowers", SAND: "sand", WET_SAND: "wet sand", PATH: "path"}

# One 16-bit step of red and blue: colours closer than this cannot be told apart on screen.
SAME_COLOUR = 8
# How much of a face's outer ring must match its outline so the seam vanishes.
RING_SHARE = 0.75
# Brightness steps (0-255) that read as shade rather than noise at 320 x 240.
SHADE = 16
STEP_ROWS = 4  # the wall rows a drop of one height digit (4 pixels) shows
# The outline runs down both sides of every wall, so a bank is cut every 16 pixels by a
# 2-pixel strip of the face's colour; brighter than this above the bank, the strips break
# a long step into a dashed row of boxes. A grass bank's shadow needs most of this gap to
# read as a shadow line at all.
STRIP_GAP = 60
# One picture repeats over every meadow: tufts brighter or darker than this against the
# grass show the repeat as rows of dots.
TUFT_CONTRAST = 20
# Water cells bob, so their walls show as slivers one or two pixels high: darker than
# this below the water they read as dark bars drawn by mistake; a crest may be lighter,
# but brighter than this it flickers like foam over the whole sea.
SLIVER_DARK = 20
SLIVER_LIGHT = 32
# A path that steps down is still the path: a bank darker than this below its ground
# shows as a square hole in it.
PATH_HOLE = 36
# Paths cross both sands and run beside wet-sand banks: closer than this in brightness,
# a bank of wet sand reads as a path.
PATH_APART = 24
# Under a grass bank's lip: less than this below the grass strip beside it, a one-step
# drop fades into the meadow when the picture is scaled up smoothly.
BANK_SHADOW = 45
# Lumps catch light and throw shade; a face whose brightness spreads less than this
# reads as flat paving.
ROCK_RELIEF = 35
# Every mark on water repeats every 16 pixels: more waves than this per cell, or marks
# this far in brightness from the water, show the repeat as a grid; fewer waves, or waves
# shorter than this, leave the sea flat or read as dots. A wave that runs off one side
# of its cell goes on at the other, so waves are counted with the sides joined.
SEA_WAVES = (2, 3)
SEA_MARK_CONTRAST = 28
SEA_WAVE_LENGTH = (6, 9)
# One flower picture covers a whole meadow: fewer blooms than this, or bigger ones,
# show it as a grid of blossoms.
FLOWER_BLOOMS = 6
BLOOM_PIXELS = 4
FLOWER_COLOURS = 3
# Waves whose middles are this close across the cell stand one above the other in columns.
SEA_STAGGER = 2


def brightness(colour):
    r, g, b = colour
    return 0.299 * r + 0.587 * g + 0.114 * b


def differs(a, b):
    return max(abs(x - y) for x, y in zip(a, b)) > SAME_COLOUR


def load_tiles(assets=ASSETS):
    """Tile number -> (face rows, wall rows, outline colour), from the sources."""
    palette = make_data.read_palette(os.path.join(assets, "palette.txt"))
    path = os.path.join(assets, "tiles", "tileset.txt")
    tiles = {}
    for section in make_data.read_sections(path):
        number = int(section["name"].split()[0])
        edge = next(w[len("edge="):] for w in section["extra"] if w.startswith("edge="))
        pix = make_data.picture(path, section, palette)
        tiles[number] = (pix[:make_data.TILE_FACE], pix[make_data.TILE_FACE:], palette[edge])
    return tiles


def ring(face):
    last = len(face) - 1
    return [c for y, row in enumerate(face) for x, c in enumerate(row)
            if y in (0, last) or x in (0, last)]


def outline_fault(face, edge):
    """Why the outline would show as a line between two cells of this tile, or None."""
    around = ring(face)
    common = max(set(around), key=around.count)
    if differs(edge, common):
        return "outline %s against the face's %s" % (edge, common)
    share = sum(1 for c in around if not differs(c, edge)) / len(around)
    if share < RING_SHARE:
        return "only %.0f %% of the face's border matches its outline" % (100 * share)
    return None


def main_colour(rows):
    pixels = [c for row in rows for c in row]
    return max(set(pixels), key=pixels.count)


def marks(face, water, wrap=False):
    """Connected runs of pixels unlike the water, each as a set of (x, y); with wrap, a
    run leaving the right side goes on at the left, as it does in the next cell."""
    left = {(x, y) for y, row in enumerate(face) for x, c in enumerate(row) if differs(c, water)}
    width = len(face[0])
    found = []
    while left:
        todo = [left.pop()]
        mark = set(todo)
        while todo:
            x, y = todo.pop()
            sideways = ((x + 1) % width, (x - 1) % width) if wrap else (x + 1, x - 1)
            for n in ((sideways[0], y), (sideways[1], y), (x, y + 1), (x, y - 1)):
                if n in left:
                    left.remove(n)
                    mark.add(n)
                    todo.append(n)
        found.append(mark)
    return found


def span(columns, width):
    """(length, middle) of the shortest arc of a row of this width covering the columns."""
    best = None
    for start in columns:
        length = max((x - start) % width for x in columns) + 1
        if best is None or length < best[0]:
            best = (length, (start + (length - 1) / 2) % width)
    return best


def mean_brightness(rows):
    pixels = [c for row in rows for c in row]
    return sum(brightness(c) for c in pixels) / len(pixels)


class OutlineMeasure(unittest.TestCase):
    """The measure itself, on small faces whose answer is plain."""

    def test_tells_a_seam_from_none(self):
        grass, shade = (128, 188, 72), (112, 172, 64)
        plain = [[grass] * 14 for _ in range(14)]
        framed = [[shade if y in (0, 13) or x in (0, 13) else grass for x in range(14)] for y in range(14)]
        cases = [
            ("outline of the face's own colour", plain, grass, False),
            ("outline a shade darker", plain, shade, True),
            ("own colour, but a darker frame drawn inside the face", framed, grass, True),
            ("outline within one 16-bit step", plain, (120, 184, 72), False),
        ]
        for name, face, edge, seam in cases:
            with self.subTest(name):
                self.assertEqual(outline_fault(face, edge) is not None, seam, outline_fault(face, edge))


class MarkMeasure(unittest.TestCase):
    def test_finds_each_run_once(self):
        w, m = (40, 132, 176), (40, 144, 184)
        cases = [
            ("plain water", ["wwww", "wwww"], []),
            ("one ripple", ["wmmm", "wwww"], [3]),
            ("two dots", ["mwwm", "wwww"], [1, 1]),
            ("a bent ripple is one mark", ["mmww", "wmmw"], [4]),
        ]
        for name, rows, sizes in cases:
            face = [[m if ch == "m" else w for ch in row] for row in rows]
            with self.subTest(name):
                self.assertEqual(sorted(len(k) for k in marks(face, w)), sizes)

    def test_joins_a_ripple_across_the_sides_only_when_wrapped(self):
        w, m = (40, 132, 176), (40, 144, 184)
        face = [[m if ch == "m" else w for ch in row] for row in ["mwwmm", "wwwww"]]
        self.assertEqual(sorted(len(k) for k in marks(face, w)), [1, 2])
        self.assertEqual(sorted(len(k) for k in marks(face, w, wrap=True)), [3])

    def test_spans_a_ripple_cut_by_the_sides(self):
        cases = [
            ("inside the cell", {3, 4, 5}, (3, 4)),
            ("cut by the sides", {12, 13, 0, 1}, (4, 13.5)),
            ("one column", {7}, (1, 7)),
        ]
        for name, columns, expected in cases:
            with self.subTest(name):
                self.assertEqual(span(columns, 14), expected)


class Tiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tiles = load_tiles()

    def test_quiet_tiles_have_no_contrasting_outline(self):
        faults = []
        for number, name in sorted(QUIET.items()):
            face, _, edge = self.tiles[number]
            fault = outline_fault(face, edge)
            if fault:
                faults.append("%s: %s" % (name, fault))
        self.assertEqual(faults, [], "quiet tiles with a seam between cells")

    def test_woods_and_rock_keep_a_darker_outline(self):
        for number, name in sorted(OUTLINED.items()):
            face, _, edge = self.tiles[number]
            with self.subTest(name):
                self.assertLessEqual(brightness(edge), mean_brightness(face) - SHADE,
                                     "%s outline %s is not darker than its face" % (name, edge))

    def test_a_one_step_drop_shows_below_the_face(self):
        # Without an outline the face's own bottom row meets the wall below it; only
        # the wall's shade tells a step from flat ground.
        for number, name in sorted(STEPPED.items()):
            face, wall, _ = self.tiles[number]
            with self.subTest(name):
                self.assertLessEqual(mean_brightness(wall[:STEP_ROWS]), mean_brightness(face) - SHADE,
                                     "%s: the top of its wall is as bright as its face" % name)

    def test_the_side_strips_do_not_cut_a_bank(self):
        for number, name in sorted(STEPPED.items()):
            _, wall, edge = self.tiles[number]
            with self.subTest(name):
                self.assertLessEqual(brightness(edge) - mean_brightness(wall[:STEP_ROWS]), STRIP_GAP,
                                     "%s: its wall is so much darker than the strip between walls "
                                     "that a long step reads as separate boxes" % name)

    def test_water_walls_keep_close_to_the_water(self):
        for number in (SHALLOW, DEEP):
            face, wall, _ = self.tiles[number]
            water = brightness(main_colour(face))
            loud = sorted({c for row in wall for c in row
                           if not -SLIVER_DARK <= brightness(c) - water <= SLIVER_LIGHT})
            with self.subTest(QUIET[number]):
                self.assertEqual(loud, [], "wall colours that show as bars when the water bobs")

    def test_bobbing_water_shows_no_strips_in_its_wall(self):
        # Neighbours bob to different heights, so any row of the wall unlike the
        # water shows as a pale or dark seam across the sea where two cells meet.
        for number in (SHALLOW, DEEP):
            face, wall, _ = self.tiles[number]
            water = main_colour(face)
            banded = [y for y, row in enumerate(wall) if any(differs(c, water) for c in row)]
            with self.subTest(QUIET[number]):
                self.assertEqual(banded, [], "wall rows unlike the water")

    def test_a_grass_bank_is_a_green_shadow_under_a_lip(self):
        for number in (GRASS, FLOWERS):
            face, wall, edge = self.tiles[number]
            shadow = [c for row in wall[1:STEP_ROWS] for c in row]
            gap = brightness(edge) - sum(brightness(c) for c in shadow) / len(shadow)
            red, green, blue = (sum(c[i] for c in shadow) / len(shadow) for i in range(3))
            dark = sum(brightness(c) for c in shadow) / len(shadow)
            lit = [c for c in wall[0] if brightness(c) > dark + SHADE]
            with self.subTest(STEPPED[number]):
                self.assertGreaterEqual(gap, BANK_SHADOW, "the shadow under the lip is too faint")
                self.assertLessEqual(gap, STRIP_GAP, "the shadow under the lip cuts the bank into boxes")
                self.assertGreater(green, max(red, blue) + SHADE, "the shadow under the lip is not green")
                self.assertTrue(0 < len(lit) <= len(wall[0]) // 2,
                                "the lip is %d lit pixels of %d: it should hang in a few blades, "
                                "not a band" % (len(lit), len(wall[0])))

    def test_rock_reads_as_lumps(self):
        face, _, edge = self.tiles[ROCK]
        values = [brightness(c) for row in face for c in row]
        self.assertGreaterEqual(statistics.pstdev(values), ROCK_RELIEF, "rock reads as flat paving")
        self.assertGreaterEqual(max(values), statistics.mean(values) + 2 * SHADE, "rock has no lit faces")
        self.assertLessEqual(min(values), brightness(edge) - 2 * SHADE, "rock casts no shadows")

    def test_the_sea_carries_a_few_soft_waves(self):
        spread = {}
        for number in (SHALLOW, DEEP):
            face, _, _ = self.tiles[number]
            water = main_colour(face)
            width, last = len(face[0]), len(face) - 1
            waves = marks(face, water, wrap=True)
            steps = [abs(brightness(face[y][x]) - brightness(water)) for wave in waves for x, y in wave]
            spread[number] = max(steps, default=0)
            with self.subTest(QUIET[number]):
                self.assertTrue(SEA_WAVES[0] <= len(waves) <= SEA_WAVES[1],
                                "%d waves: a flat sea or a grid" % len(waves))
                middles = []
                for wave in waves:
                    length, middle = span({x for x, _ in wave}, width)
                    middles.append(middle)
                    self.assertTrue(SEA_WAVE_LENGTH[0] <= length <= SEA_WAVE_LENGTH[1],
                                    "a wave %d pixels long" % length)
                    self.assertFalse(any(y in (0, last) for _, y in wave),
                                     "a wave on the top or bottom row joins the wall")
                    lit = [y for x, y in wave if brightness(face[y][x]) > brightness(water)]
                    shade = [y for x, y in wave if brightness(face[y][x]) < brightness(water)]
                    self.assertTrue(lit and shade and min(lit) < min(shade),
                                    "a wave is a lit crest over a darker trough")
                for a in range(len(middles)):
                    for b in range(a):
                        apart = abs(middles[a] - middles[b])
                        self.assertGreaterEqual(min(apart, width - apart), SEA_STAGGER,
                                                "waves stand in a column")
                self.assertLessEqual(spread[number], SEA_MARK_CONTRAST, "waves stand out of the water")
        self.assertLess(spread[DEEP], spread[SHALLOW], "the deep sea is no calmer than the shallows")

    def test_flowers_are_small_scattered_blooms(self):
        face, _, _ = self.tiles[FLOWERS]
        grass = main_colour(face)
        petals = [[c if c[1] <= max(c[0], c[2]) + SHADE else grass for c in row] for row in face]
        blooms = marks(petals, grass)
        last = len(face) - 1
        self.assertGreaterEqual(len(blooms), FLOWER_BLOOMS, "too few flowers: a meadow shows a grid")
        self.assertEqual(len({petals[y][x] for bloom in blooms for x, y in bloom}), FLOWER_COLOURS)
        for bloom in blooms:
            self.assertLessEqual(len(bloom), BLOOM_PIXELS, "a big blossom repeats as a lattice")
            self.assertFalse(any(v in (0, last) for point in bloom for v in point), "a flower on the edge")
        for axis, name in ((0, "column"), (1, "row")):
            lines = [{point[axis] for point in bloom} for bloom in blooms]
            shared = [(a, b) for a in range(len(lines)) for b in range(a) if lines[a] & lines[b]]
            self.assertEqual(shared, [], "flowers in the same %s line up" % name)

    def test_a_path_bank_is_no_hole(self):
        face, wall, _ = self.tiles[PATH]
        self.assertLessEqual(brightness(main_colour(face)) - mean_brightness(wall), PATH_HOLE,
                             "the path's bank is so dark that a step reads as a hole")

    def test_grass_tufts_are_soft(self):
        face, _, edge = self.tiles[GRASS]
        loud = sorted({c for row in face for c in row
                       if abs(brightness(c) - brightness(edge)) > TUFT_CONTRAST})
        self.assertEqual(loud, [], "grass colours that stand out of the meadow")

    def test_a_path_stands_apart_from_both_sands(self):
        path = brightness(main_colour(self.tiles[PATH][0]))
        for number in (SAND, WET_SAND):
            with self.subTest(QUIET[number]):
                sand = brightness(main_colour(self.tiles[number][0]))
                self.assertGreaterEqual(abs(path - sand), PATH_APART,
                                        "the path's ground is as light as %s" % QUIET[number])


if __name__ == "__main__":
    unittest.main()
