#!/usr/bin/env python3
"""Lays out the island's terrain grids from the description below.

    python3 tools/art/shape_island.py      # rewrites assets/terrain/*.txt

The grids in assets/terrain/ are the real source of map.dat and height.dat;
the ones there now are this script's output, from a handful of shapes (land
masses, bays and a spit, a lagoon and its stream, terraced hills, woods,
paths). Heights are settled so that walkers can climb every slope, almost no
cell stands alone at its height, and short banks are evened out into long
ones. Rerunning it overwrites any hand edits to the grids, so either edit the
description here and rerun, or edit the grids and stop using this script.

Tile types: 0 grass, 1 dark grass, 2 sand, 3 wet sand, 4 shallow water,
5 deep water, 6 site, 7 rock, 8 path, 9 flowers.
"""
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COLS, ROWS = 100, 72

GRASS, DARK, SAND, WET, SHALLOW, DEEP, SITE, ROCK, PATH, FLOWERS = range(10)

# Land masses: (centre x, centre y, radius x, radius y). The island is their
# union, frayed by noise.
MASSES = [
    (24, 22, 20, 16),
    (16, 44, 14, 17),
    (38, 52, 16, 11),
    (52, 28, 18, 19),
    (66, 48, 14, 14),
    (72, 26, 14, 14),
    (83, 38, 9, 9),
    (42, 12, 12, 7),
    (56, 12, 8, 6),
    (13, 10, 8, 6),
]

# Bays: (centre x, centre y, radius x, radius y) of sea cut back into the land,
# ringed by a wide beach and wide shallows.
BAYS = [(52, 3, 9, 4.5), (27, 65, 7, 4.5)]

# Spits: chains of waypoints along which a narrow sand bar runs out to sea.
SPITS = [[(62, 7), (65, 4), (69, 3)], [(44, 63), (48, 65), (53, 66)]]

# The lagoon: an inland pool with sandy shores; the umbrella at (29,29) sits on its south shore.
LAGOON = (29, 24, 5.5, 3.6)

# The stream from the lagoon to the south coast: waypoints of its middle
# (x, y, half width). It bends, narrows to one cell, widens to two and opens
# into a pool on the way. Paths that cross it become bridges.
RIVER = [(32.0, 26.0, 0.8), (33.5, 29.0, 0.6), (34.0, 32.0, 0.9), (36.0, 34.5, 1.0),
         (39.0, 36.0, 0.6), (41.0, 39.0, 0.7), (40.5, 42.0, 0.9), (39.5, 44.0, 1.9),
         (40.5, 46.0, 0.9), (41.0, 49.0, 0.6), (43.5, 52.0, 1.0), (44.5, 55.0, 0.7),
         (42.5, 58.0, 1.0), (40.5, 61.5, 0.8), (41.5, 67.0, 1.2)]

# Ponds inland: each is a few overlapping blobs (x, y, radius x, radius y),
# frayed by noise so none is a square, ringed by a sandy rim with reeds.
PONDS = [[(11, 23, 2.4, 1.7), (12.5, 24.5, 1.6, 1.2)],
         [(50, 24, 2.6, 1.5), (48.2, 25.2, 1.5, 1.1), (51.5, 23, 1.4, 1.1)],
         [(59, 29, 2.0, 1.4), (60.5, 30.2, 1.5, 1.1)]]

# Hills: (centre x, centre y, peak digit, radius of the flat top). Each rises
# in terraces two digits high; from the west, east and north each terrace is
# reached by a one-digit ramp, towards the viewer (south) it shows its wall,
# since only south faces show them.
HILLS = [
    (50, 17, 9, 3.5),
    (55, 46, 7, 3.0),
    (20, 42, 7, 3.0),
    (36, 14, 7, 3.0),
    (80, 36, 7, 2.5),
    (8, 21, 6, 2.5),
    (38, 37, 6, 2.0),
    (71, 21, 6, 2.5),
    (27, 54, 5, 2.5),
]

# Rocky coasts: shore cells in these boxes become rock cliffs instead of beaches.
CLIFFS = [
    (72, 8, 96, 29),   # x0, y0, x1, y1 (inclusive)
    (0, 24, 6, 36),
]

# Beaches that shelve gently into the sea: a broad flat of wet sand and wide
# shallows before the deep water (x0, y0, x1, y1, inclusive).
SHELVES = [(15, 56, 26, 68)]

# Beaches are wider near the umbrellas so each shade square holds plenty of sand.
WIDE_BEACHES = [(54, 10, 8), (12, 56, 8), (33, 59, 8), (29, 29, 6), (27, 62, 8)]

# Cells that must be open, gently sloped land (the cast and the building sites).
KEEP_LAND = [
    (10, 10), (10, 12), (19, 14), (8, 7), (14, 36), (18, 36), (16, 36),
    (61, 38), (44, 23), (76, 32), (44, 41), (72, 33), (65, 56), (12, 46),
    (54, 10), (29, 29), (12, 56), (33, 59),
]
UMBRELLAS = [(54, 10), (29, 29), (12, 56), (33, 59)]
SITES = [(17, 20), (65, 19)]  # top-left cells of the 3x3 sites

# Hollows: (x, y, width, height, highest digit). The hut at (44,41) is the top-left cell of
# a camera view, so it sits low to keep more of its picture on screen.
HOLLOWS = [(43, 40, 3, 3, 0)]

# Paths between huts, campfires and the sites, as chains of waypoints. Long
# legs wander a little to either side; short ones (bridges, doorsteps) run
# straight, and a slanting leg is laid as a staircase of one or two cells.
PATHS = [
    [(12, 47), (12, 43), (16, 39), (16, 37)],
    [(12, 47), (12, 55)],
    [(16, 35), (16, 31), (18, 28), (18, 23)],
    [(18, 23), (18, 16), (15, 13), (11, 13), (8, 10)],
    [(17, 36), (21, 36), (25, 32), (31, 31), (37, 31), (44, 31)],
    [(44, 24), (44, 31), (44, 40)],
    [(45, 41), (48, 41), (52, 38), (60, 38)],
    [(62, 38), (65, 38), (68, 35), (72, 35), (74, 35), (76, 33)],
    [(72, 34), (72, 35)],
    [(61, 39), (61, 44), (63, 47), (63, 57), (65, 57), (65, 60)],
    [(75, 32), (73, 32), (71, 30), (71, 28), (68, 26), (66, 24), (66, 22)],
    [(43, 23), (35, 23)],
    [(44, 42), (44, 46), (42, 48), (38, 48), (38, 52), (35, 55), (34, 58)],
    [(57, 10), (57, 14), (60, 18), (64, 19)],
    # Forks: a track off to the west beach, another up to the pond.
    [(12, 44), (8, 43), (4, 42)],
    [(52, 38), (53, 34), (55, 29)],
]

# Woods (dark grass) and meadows (flowers): (x, y, radius). Each wood is a
# blob with lobes and notches round its edge (see lobed), never a disc.
WOODS = [(8, 18, 4.5), (30, 13, 4.5), (58, 55, 4.5), (84, 31, 3.5), (26, 40, 4), (72, 44, 4.5),
         (46, 29, 3.5), (21, 49, 3.5), (66, 13, 3), (36, 38, 2.5), (80, 49, 3), (5, 44, 2.5),
         (40, 47, 2.8), (62, 34, 2.5), (77, 39, 2.5), (24, 9, 2.5), (52, 40, 2.2),
         (60, 20, 2.4), (83, 36, 2.2), (61, 12, 1.8)]
# Copses that break up the widest lawns.
COPSES = [(39, 20, 2.0), (67, 41, 1.8), (30, 52, 1.9), (56, 23, 1.6), (74, 29, 1.7), (76, 15, 1.8),
          (22, 32, 2.0), (14, 51, 1.9), (30, 45, 1.9), (43, 20, 1.6),
          (79.5, 29, 2.0), (17.5, 44, 1.6)]
# Meadows are few and broad, with soft wandering edges: flowers dotted about
# in small squares read as noise.
MEADOWS = [(13, 29, 5.5), (53, 34, 5.5), (71, 52, 5.5), (35, 44, 5.5), (27, 18, 4.5), (60, 25, 5.0),
           (48, 51, 4.5), (78, 20, 5.0), (10, 40, 4.0), (42, 12, 4.0), (31, 50, 3.0), (48, 43, 2.6),
           (30, 35, 3.0), (27, 48, 3.0), (69.5, 20, 2.6), (87, 38, 2.6), (19.5, 40, 2.6), (80, 40, 2.6),
           (68, 31.5, 2.6), (58, 44, 2.6)]
LONE_BUSHES = 6
# Groves planted last in the emptiest lawns: seven trees in a rounded
# clump, stepped on the diagonal so it has no square corner and no tooth.
GROVES = 3
GROVE_SHAPES = [((1, 0), (2, 0), (0, 1), (1, 1), (2, 1), (0, 2), (1, 2)),
                ((0, 0), (1, 0), (0, 1), (1, 1), (2, 1), (1, 2), (2, 2))]
# Dunes: sand blown in behind the widest beaches.
DUNES = [(21, 59, 2.5), (9, 53, 2.0), (38, 59, 2.0)]
# Outcrops: ridges of rock along a line, (x, y, radius, length, angle in
# degrees); a short ridge with length 0 is a knoll. Each is a string of
# lobed boulders whose sizes swell and shrink along it. Rock shows where the
# ground gives it a reason: on the shoulders of hills, near the coast, and
# along the gorge the stream cuts through the middle hill; one knoll stands
# alone in the eastern lawns.
OUTCROPS = [(87, 44, 1.6, 6, -35), (48, 58, 1.5, 5, 35), (62, 16, 1.6, 5, 60),
            (24, 24, 1.4, 4, 0), (80, 39, 1.4, 4, 80), (70, 16, 1.4, 5, -20), (64, 42, 1.7, 0, 0),
            (81, 24, 1.4, 3, 40)]
# The gorge: ridges like the outcrops on both banks where the stream crosses
# the middle hill, running down to its rims.
GORGE = [(40, 34, 1.5, 4, 35), (38.5, 41, 1.4, 4, 80), (42.5, 38, 1.3, 3, 70), (46, 53, 1.4, 4, 70)]
# Headlands: ridges like the outcrops that run out over the beach into the
# sea, so the coast breaks into a rocky point here and there.
HEADLANDS = [(89, 46, 1.9, 6, -10), (49, 60, 1.7, 5, 40)]
# Boulders lying on the beach.
BEACH_ROCKS = [(60, 9.5, 1.75)]


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def noise(x, y, scale, seed):
    """Smooth value noise in 0..1."""
    fx, fy = x / scale, y / scale
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx = tx * tx * (3 - 2 * tx)
    ty = ty * ty * (3 - 2 * ty)
    a = hash2(ix, iy, seed)
    b = hash2(ix + 1, iy, seed)
    c = hash2(ix, iy + 1, seed)
    d = hash2(ix + 1, iy + 1, seed)
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty


def ellipse(x, y, shape):
    cx, cy, rx, ry = shape
    return 1.0 - ((x - cx) / rx) ** 2 - ((y - cy) / ry) ** 2


def lobed(x, y, px, py, r, seed):
    """How far inside a rounded blob of radius about r round (px, py) the
    cell lies (negative outside). Three waves of the radius round the blob
    give it lobes and notches, and fine noise frays its edge, so no two
    blobs share a shape and none has a straight side or square corner."""
    edge = r * (1.0 + wobble(x, y, px, py, seed)) + (noise(x, y, 1.6, seed + 5) - 0.5) * 1.1
    return edge - math.hypot(x - px, y - py)


def wobble(x, y, px, py, seed):
    """A blob's radius swells and shrinks round it by this share."""
    angle = math.atan2(y - py, x - px)
    total = 0.0
    for i, (waves, size) in enumerate(((2, 0.16), (3, 0.14), (5, 0.09))):
        phase = hash2(int(px * 7), int(py * 7), seed + i) * 2 * math.pi
        total += size * math.sin(waves * angle + phase)
    return total


def ridge_discs(patch):
    """The boulders of one ridge as (x, y, radius): along its line, biggest
    in the middle, each end a little off the line."""
    px, py, r, length, angle = patch
    count = max(1, int(length / 1.5) + 1)
    ux, uy = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    discs = []
    for i in range(count):
        t = (i / float(count - 1) - 0.5) if count > 1 else 0.0
        side = (hash2(int(px), int(py) + i, 71) - 0.5) * 2.4
        size = r * (1.0 - 0.45 * abs(t) * 2 * (0.5 + hash2(int(px) + i, int(py), 72) * 0.5))
        discs.append((px + ux * t * length - uy * side, py + uy * t * length + ux * side, size))
    return discs


def neighbours(x, y):
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if 0 <= nx < COLS and 0 <= ny < ROWS:
            yield nx, ny


def in_box(x, y, box):
    return box[0] <= x <= box[2] and box[1] <= y <= box[3]


def box_distance(x, y, box):
    """How far (x, y) lies outside box; 0 inside it."""
    return math.hypot(max(box[0] - x, 0, x - box[2]), max(box[1] - y, 0, y - box[3]))


def near_chain(x, y, chain, radius):
    """Whether (x, y) lies within radius of the polyline through chain."""
    for (x0, y0), (x1, y1) in zip(chain, chain[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= radius:
            return True
    return False


def distance_field(sources):
    """4-neighbour steps from the nearest source cell."""
    dist = [[None] * COLS for _ in range(ROWS)]
    queue = list(sources)
    for x, y in queue:
        dist[y][x] = 0
    head = 0
    while head < len(queue):
        x, y = queue[head]
        head += 1
        for nx, ny in neighbours(x, y):
            if dist[ny][nx] is None:
                dist[ny][nx] = dist[y][x] + 1
                queue.append((nx, ny))
    return dist


def shape_land():
    land = [[False] * COLS for _ in range(ROWS)]
    for y in range(ROWS):
        for x in range(COLS):
            v = max(ellipse(x, y, m) for m in MASSES)
            v += (noise(x, y, 6.0, 1) - 0.5) * 0.55 + (noise(x, y, 2.5, 2) - 0.5) * 0.2
            if any(ellipse(x, y, b) + (noise(x, y, 2.5, 8) - 0.5) * 0.3 > 0 for b in BAYS):
                v = -1.0
            if any(near_chain(x, y, chain, 1.0) for chain in SPITS):
                v = 1.0
            land[y][x] = v > 0 and 2 <= x < COLS - 2 and 2 <= y < ROWS - 2
    for x, y in KEEP_LAND:
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                land[y + dy][x + dx] = True
    for sx, sy in SITES:
        for dy in range(-1, 4):
            for dx in range(-1, 4):
                land[sy + dy][sx + dx] = True
        # The office rises several cells' worth above its yard and hides the
        # ground behind it, so the land runs on well north of the site: a
        # beach shows between the office and the sea, not water at its back.
        for dy in range(-5, -1):
            for dx in range(3):
                land[sy + dy][sx + dx] = True
    # Sea is what the border reaches; any other pocket of water fills in.
    sea = distance_field([(x, y) for y in range(ROWS) for x in range(COLS)
                          if (x in (0, COLS - 1) or y in (0, ROWS - 1)) and not land[y][x]])
    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x] and sea[y][x] is None:
                land[y][x] = True
    # Blocked sea paths through land do not count: recompute sea over water only.
    seen = [[False] * COLS for _ in range(ROWS)]
    stack = [(x, y) for y in range(ROWS) for x in range(COLS)
             if (x in (0, COLS - 1) or y in (0, ROWS - 1)) and not land[y][x]]
    for x, y in stack:
        seen[y][x] = True
    while stack:
        x, y = stack.pop()
        for nx, ny in neighbours(x, y):
            if not land[ny][nx] and not seen[ny][nx]:
                seen[ny][nx] = True
                stack.append((nx, ny))
    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x] and not seen[y][x]:
                land[y][x] = True
    # Drop tiny islets: keep only the largest land body.
    label = [[0] * COLS for _ in range(ROWS)]
    sizes = {}
    next_label = 0
    for y in range(ROWS):
        for x in range(COLS):
            if land[y][x] and not label[y][x]:
                next_label += 1
                stack = [(x, y)]
                label[y][x] = next_label
                count = 0
                while stack:
                    cx, cy = stack.pop()
                    count += 1
                    for nx, ny in neighbours(cx, cy):
                        if land[ny][nx] and not label[ny][nx]:
                            label[ny][nx] = next_label
                            stack.append((nx, ny))
                sizes[next_label] = count
    biggest = max(sizes, key=sizes.get)
    for y in range(ROWS):
        for x in range(COLS):
            if land[y][x] and label[y][x] != biggest:
                land[y][x] = False
    return land


def lagoon_cells():
    cells = set()
    for y in range(ROWS):
        for x in range(COLS):
            v = ellipse(x, y, LAGOON) + (noise(x, y, 2.0, 7) - 0.5) * 0.3
            if v > 0:
                cells.add((x, y))
    return cells


def river_cells(bridges=False):
    """The stream's cells, less the bridges; with bridges=True, only those.
    A disc of the local half width is swept along the waypoints; the cells
    under its middle are joined side by side, so the water never narrows to a
    diagonal chain that reads as broken."""
    cells = set()
    last = None
    for (x0, y0, r0), (x1, y1, r1) in zip(RIVER, RIVER[1:]):
        steps = int(math.hypot(x1 - x0, y1 - y0) * 10) + 1
        for i in range(steps + 1):
            t = i / float(steps)
            px, py, r = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r0 + (r1 - r0) * t
            here = (int(math.floor(px + 0.5)), int(math.floor(py + 0.5)))
            if last and here[0] != last[0] and here[1] != last[1]:
                cells.add((here[0], last[1]))
            cells.add(here)
            last = here
            for y in range(int(py - r) - 1, int(py + r) + 2):
                for x in range(int(px - r) - 1, int(px + r) + 2):
                    if math.hypot(x - px, y - py) <= r:
                        cells.add((x, y))
    cells = {(x, y) for x, y in cells if 0 <= x < COLS and 0 <= y < ROWS}
    return cells & path_cells() if bridges else cells - path_cells()


def pond_cells():
    cells = set()
    for blobs in PONDS:
        cells.update((x, y) for y in range(ROWS) for x in range(COLS)
                     if max(ellipse(x, y, b) for b in blobs) + (noise(x, y, 2.0, 9) - 0.5) * 0.6 > 0)
    return cells


def leg_cells(a, b, seed):
    """The cells of one leg of a path in walking order, each beside the last.
    Legs longer than six cells bow to either side along a smooth curve that
    meets the waypoints square on; a diagonal step becomes a stair, its
    corner chosen by hash so the stairs vary between one cell and two."""
    (x0, y0), (x1, y1) = a, b
    length = math.hypot(x1 - x0, y1 - y0)
    sway = min(2.2, length / 5.0) if length > 6 else 0.0
    nx, ny = (-(y1 - y0) / length, (x1 - x0) / length) if length else (0.0, 0.0)
    cells = [(x0, y0)]
    steps = int(length * 4) + 1
    for i in range(1, steps + 1):
        t = i / float(steps)
        bow = (noise(t * length, 0.5, 5.0, seed) - 0.5) * 2.0 * sway * math.sin(math.pi * t)
        here = (int(math.floor(x0 + (x1 - x0) * t + nx * bow + 0.5)),
                int(math.floor(y0 + (y1 - y0) * t + ny * bow + 0.5)))
        while cells[-1] != here:
            cx, cy = cells[-1]
            sx = (here[0] > cx) - (here[0] < cx)
            sy = (here[1] > cy) - (here[1] < cy)
            if sx and sy:
                cells.append((cx + sx, cy) if hash2(cx, cy, seed + 40) > 0.5 else (cx, cy + sy))
            else:
                cells.append((cx + sx, cy + sy))
    return cells


def chain_cells(chain):
    """The cells of one path in walking order."""
    seed = 50 + PATHS.index(chain) if chain in PATHS else 50
    cells = []
    for a, b in zip(chain, chain[1:]):
        cells.extend(leg_cells(a, b, seed))
    # Where the curve wavers across a cell boundary the walk doubles back
    # and lays the path two wide: cut every such loop short, so the path
    # runs on one cell wide.
    walk, at = [], {}
    for c in cells:
        if walk and c == walk[-1]:
            continue
        back = [at[n] for n in ((c[0] + 1, c[1]), (c[0] - 1, c[1]), (c[0], c[1] + 1), (c[0], c[1] - 1))
                if n in at and at[n] < len(walk) - 1]
        if c in at:
            back.append(at[c] - 1)
        if back:
            for gone in walk[min(back) + 1:]:
                del at[gone]
            del walk[min(back) + 1:]
        if c not in at:
            at[c] = len(walk)
            walk.append(c)
    return walk


def path_cells():
    cells = set()
    for chain in PATHS:
        cells.update(chain_cells(chain))
    return cells


def type_patches(types, kind):
    """The 4-connected patches of cells of one type, as lists of cells."""
    seen, found = set(), []
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] != kind or (x, y) in seen:
                continue
            patch, stack = [], [(x, y)]
            seen.add((x, y))
            while stack:
                cx, cy = stack.pop()
                patch.append((cx, cy))
                for nx, ny in neighbours(cx, cy):
                    if types[ny][nx] == kind and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            found.append(patch)
    return found


def clear_specks(types, ponds, keep, heights=None, land=None):
    """A tree or a few flowers alone in the grass read as a speck: small
    clumps of either go back to grass, but reeds by a pond and the cells in
    keep stay. Given the heights, only a cell level with a land neighbour
    changes, since a raised clump would leave a lone bump behind."""
    for kind, fewest in ((DARK, 3), (FLOWERS, 6)):
        for patch in type_patches(types, kind):
            if len(patch) >= fewest or any(c in keep for c in patch):
                continue
            if kind == DARK and any((nx, ny) in ponds for cx, cy in patch for nx, ny in neighbours(cx, cy)):
                continue
            for cx, cy in patch:
                if heights is None or any(land[ny][nx] and heights[ny][nx] == heights[cy][cx]
                                          and (nx, ny) not in patch for nx, ny in neighbours(cx, cy)):
                    types[cy][cx] = GRASS


def site_cells():
    return {(sx + dx, sy + dy) for sx, sy in SITES for dx in range(3) for dy in range(3)}


def fray_woods(land, types, keep):
    """Breaks the woods' stepped outlines: here a notch opens in the canopy's
    edge, there a tree stands out from it. Reeds by the
    ponds stay, so the ponds keep their rim."""
    def wet_near(x, y):
        return any(not land[y + dy][x + dx] for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    was = [row[:] for row in types]
    for y in range(1, ROWS - 1):
        for x in range(1, COLS - 1):
            if not land[y][x] or (x, y) in keep or wet_near(x, y):
                continue
            dark = sum(was[ny][nx] == DARK for nx, ny in neighbours(x, y))
            grass = sum(was[ny][nx] == GRASS for nx, ny in neighbours(x, y))
            if was[y][x] == DARK and grass >= 1 and dark >= 2 and hash2(x, y, 31) > 0.78:
                types[y][x] = GRASS
            elif was[y][x] == GRASS and dark == 1 and hash2(x, y, 32) > 0.8:
                types[y][x] = DARK


def straight_edges(types, kind, longest):
    """The runs of more than longest cells along which a patch of kind has a
    straight side, as (length, first cell, step along, step out)."""
    runs = []
    for out in ((0, -1), (0, 1), (-1, 0), (1, 0)):
        along = (1, 0) if out[1] else (0, 1)

        def edge(x, y):
            if not (0 <= x < COLS and 0 <= y < ROWS) or types[y][x] != kind:
                return False
            nx, ny = x + out[0], y + out[1]
            return not (0 <= nx < COLS and 0 <= ny < ROWS) or types[ny][nx] != kind

        for y in range(ROWS):
            for x in range(COLS):
                if edge(x, y) and not edge(x - along[0], y - along[1]):
                    n = 0
                    while edge(x + along[0] * n, y + along[1] * n):
                        n += 1
                    if n > longest:
                        runs.append((n, (x, y), along, out))
    return runs


def break_straight_edges(land, types, keep, longest=4):
    """Woods and rock with a long straight side read as boxes: two cells in
    the middle of each such side either give way to the ground beside them
    (a notch) or the grass beyond them joins the patch (a lobe), chosen by
    hash. Two cells, since a one-cell tooth or gap reads as a speck."""
    def open_ground(x, y):
        return 0 <= x < COLS and 0 <= y < ROWS and land[y][x] and \
            types[y][x] in (GRASS, FLOWERS) and (x, y) not in keep

    for _ in range(6):
        changed = False
        for kind in (DARK, ROCK):
            for n, (x, y), along, out in straight_edges(types, kind, longest):
                first = min(n // 2 + (1 if hash2(x, y, 81) > 0.5 else -1) * (n // 4), n - 2)
                # Near the cast or a path the middle may be fixed; then the
                # nearest place along the side that is free takes the lobe.
                for i in sorted(range(n - 1), key=lambda k: abs(k - first)):
                    pair = [(x + along[0] * (i + k), y + along[1] * (i + k)) for k in (0, 1)]
                    beyond = [(cx + out[0], cy + out[1]) for cx, cy in pair]
                    lobe_ok = all(open_ground(ox, oy) for ox, oy in beyond)
                    notch_ok = not any(c in keep for c in pair)
                    if lobe_ok and (hash2(x, y, 82) > 0.5 or not notch_ok):
                        for ox, oy in beyond:
                            types[oy][ox] = kind
                    elif notch_ok:
                        for cx, cy in pair:
                            types[cy][cx] = ground_under(types, cx, cy, kind)
                    else:
                        continue
                    changed = True
                    break
                else:
                    # Hemmed in all along: shorten the side from an end.
                    for cx, cy in ((x, y), (x + along[0] * (n - 1), y + along[1] * (n - 1))):
                        if (cx, cy) not in keep:
                            types[cy][cx] = ground_under(types, cx, cy, kind)
                            changed = True
                            break
        if not changed:
            return


def ground_under(types, x, y, kind):
    """What a cell of woods or rock turns into when it goes: wet sand at the
    water's edge, sand where it stands on the beach, else grass."""
    near = [types[ny][nx] for nx, ny in neighbours(x, y) if types[ny][nx] != kind]
    if SHALLOW in near or DEEP in near:
        return WET
    return SAND if SAND in near and GRASS not in near and FLOWERS not in near else GRASS


def spur_cells(types, kind, spared):
    """Cells of kind with fewer than two neighbours of their own kind: a
    tooth sticking out of a wood or a rock at map scale reads as noise.
    Cells beside water (reeds, sea cliffs) and those in spared stay."""
    found = []
    for y in range(1, ROWS - 1):
        for x in range(1, COLS - 1):
            if types[y][x] != kind or (x, y) in spared:
                continue
            near = [types[ny][nx] for nx, ny in neighbours(x, y)]
            if near.count(kind) <= 1 and SHALLOW not in near and DEEP not in near:
                found.append((x, y))
    return found


def round_edges(land, types, keep, spared):
    """Evens the outlines of woods and rock into lobes: teeth of one cell go
    back to the ground around them, and a gap of one cell bitten into an
    edge (open ground with three sides of woods or rock) fills in. Repeats
    until nothing changes, since trimming one tooth can bare the next."""
    for _ in range(12):
        changed = False
        for kind in (DARK, ROCK):
            for x, y in spur_cells(types, kind, spared):
                types[y][x] = ground_under(types, x, y, kind)
                changed = True
            # A lone boulder reads as a speck even on the shore.
            for y in range(1, ROWS - 1):
                for x in range(1, COLS - 1):
                    if kind == ROCK and types[y][x] == ROCK and (x, y) not in spared and \
                            not any(types[ny][nx] == ROCK for nx, ny in neighbours(x, y)):
                        types[y][x] = ground_under(types, x, y, ROCK)
                        changed = True
            for y in range(1, ROWS - 1):
                for x in range(1, COLS - 1):
                    # Rock closes over a bite of beach too, so a cliff
                    # runs on unbroken.
                    ground = (GRASS, FLOWERS, SAND, WET) if kind == ROCK else (GRASS, FLOWERS)
                    if land[y][x] and types[y][x] in ground and (x, y) not in keep and \
                            sum(types[ny][nx] == kind for nx, ny in neighbours(x, y)) >= 3:
                        types[y][x] = kind
                        changed = True
        if not changed:
            return


def cut_corners(types, kind, keep):
    """Takes the square corners off the thick parts of a patch: a cell with
    its own kind on just two sides at a right angle, both of those deep in
    the patch, goes back to the ground, so a block of rock reads as a
    rounded knoll."""
    def inner(x, y):
        return sum(types[ny][nx] == kind for nx, ny in neighbours(x, y)) >= 3

    # One corner at a time, so two cuts never leave a cell between them
    # with a single neighbour of its kind.
    for y in range(1, ROWS - 1):
        for x in range(1, COLS - 1):
            if types[y][x] != kind or (x, y) in keep:
                continue
            near = [(nx, ny) for nx, ny in neighbours(x, y) if types[ny][nx] == kind]
            water = any(types[ny][nx] in (SHALLOW, DEEP) for nx, ny in neighbours(x, y))
            if len(near) == 2 and near[0][0] != near[1][0] and near[0][1] != near[1][1] and \
                    not water and all(inner(nx, ny) for nx, ny in near):
                types[y][x] = ground_under(types, x, y, kind)


def square_corners(types, kind):
    """Cells at a square corner of a patch: their own kind on two sides at a
    right angle and the corner's inside filled, with both sides running on
    straight past it, as (cell, the two steps into the patch)."""
    def own(x, y):
        return 0 <= x < COLS and 0 <= y < ROWS and types[y][x] == kind

    found = []
    for y in range(1, ROWS - 1):
        for x in range(1, COLS - 1):
            if not own(x, y):
                continue
            near = [(dx, dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)) if own(x + dx, y + dy)]
            if len(near) != 2 or near[0][0] == -near[1][0]:
                continue
            (ax, ay), (bx, by) = near
            if own(x + ax + bx, y + ay + by) and not own(x + ax - bx, y + ay - by) and \
                    not own(x + bx - ax, y + by - ay):
                found.append(((x, y), near))
    return found


def round_canopies(types, keep):
    """A wood's square corner reads as a block at map scale: the corner tree
    goes, so the canopy's edge steps round it. The corners are found all at
    once and no two cuts touch, so a cut never bares the next corner along
    a side; a cut that would leave a tree beside it with one neighbour of
    its kind (a tooth, trimmed later and so on round a small clump) is not
    made, so the wood keeps its size."""
    def own_near(x, y):
        return sum(types[ny][nx] == DARK for nx, ny in neighbours(x, y))

    cut = set()
    for (x, y), steps in square_corners(types, DARK):
        if (x, y) in keep or any((x + dx, y + dy) in cut for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            continue
        if any(types[ny][nx] in (SHALLOW, DEEP) for nx, ny in neighbours(x, y)):
            continue
        was = types[y][x]
        types[y][x] = ground_under(types, x, y, DARK)
        if any(own_near(x + dx, y + dy) < 2 for dx, dy in steps):
            types[y][x] = was
        else:
            cut.add((x, y))


def round_out_clumps(land, types, keep, spared):
    """A clump of two to four trees, or a scrap of two or three rocks, left
    square by the trimming reads as a box or a speck at map scale: it grows
    into a round copse or knoll over the open ground around its middle.
    Rock may grow over the beach; trees keep off the shore."""
    for kind, most, ground in ((DARK, 4, (GRASS, FLOWERS)), (ROCK, 3, (GRASS, FLOWERS, SAND, WET))):
        for patch in type_patches(types, kind):
            if not 2 <= len(patch) <= most or any(c in spared for c in patch):
                continue
            if kind == DARK and any(types[ny][nx] in (SHALLOW, DEEP)
                                    for cx, cy in patch for nx, ny in neighbours(cx, cy)):
                continue
            mx = sum(x for x, _ in patch) / float(len(patch))
            my = sum(y for _, y in patch) / float(len(patch))
            for y in range(max(1, int(my) - 2), min(ROWS - 1, int(my) + 4)):
                for x in range(max(1, int(mx) - 2), min(COLS - 1, int(mx) + 4)):
                    if math.hypot(x - mx, y - my) < 1.7 and land[y][x] and \
                            types[y][x] in ground and (x, y) not in keep:
                        types[y][x] = kind


def hill_zone():
    return [[any(math.hypot(x - hx, y - hy) < p for hx, hy, p, _ in HILLS)
             for x in range(COLS)] for y in range(ROWS)]


def south_drop(hills, x, y):
    """Digits a bank facing the viewer may drop from (x, y)."""
    return 4 if hills[y][x] else 2


def relax(land, heights, cliff):
    hills = hill_zone()
    # Slopes walkers can use: a cell is at most one digit above its west, east
    # and north neighbours, so every cell can be climbed onto from those sides.
    # Facing south (towards the viewer) a bank may drop two digits: those are
    # the 8-pixel walls that give the island its relief (16 on the hills'
    # fronts), and walkers only go down them. Beside water, land stays low;
    # the cliff coasts are left steep.
    changed = True
    while changed:
        changed = False
        for y in range(ROWS):
            for x in range(COLS):
                if not land[y][x]:
                    continue
                for nx, ny in neighbours(x, y):
                    if not land[ny][nx]:
                        if not cliff[y][x] and heights[y][x] > 1:
                            heights[y][x] = 1
                            changed = True
                        continue
                    if cliff[y][x] or cliff[ny][nx]:
                        continue
                    allowed = south_drop(hills, x, y) if ny == y + 1 else 1
                    if heights[y][x] > heights[ny][nx] + allowed:
                        heights[y][x] = heights[ny][nx] + allowed
                        changed = True


def lift(land, heights, cliff):
    """Raises the ground round every high place just enough for walkers to
    climb it: one digit a cell from the west, east and north, while towards
    the viewer a high place ends in one bank as tall as the slopes allow.
    High places keep their outline this way, where lowering them to fit the
    slopes would wear them into cones."""
    hills = hill_zone()
    changed = True
    while changed:
        changed = False
        for y in range(ROWS):
            for x in range(COLS):
                if not land[y][x] or cliff[y][x]:
                    continue
                need = heights[y][x]
                for nx, ny in neighbours(x, y):
                    if not land[ny][nx] or cliff[ny][nx]:
                        continue
                    if ny == y - 1:
                        need = max(need, heights[ny][nx] - south_drop(hills, nx, ny))
                    else:
                        need = max(need, heights[ny][nx] - 1)
                if need > heights[y][x]:
                    heights[y][x] = need
                    changed = True


def fits(land, heights, cliff, hills, x, y, v):
    """Whether (x, y) may take height v with its neighbours as they are."""
    for nx, ny in neighbours(x, y):
        if not land[ny][nx]:
            if not cliff[y][x] and v > 1:
                return False
            continue
        if cliff[y][x] or cliff[ny][nx]:
            continue
        h = heights[ny][nx]
        up = south_drop(hills, x, y) if ny == y + 1 else 1
        down = south_drop(hills, nx, ny) if ny == y - 1 else 1
        if v > h + up or h > v + down:
            return False
    return 0 <= v <= 9


def lone_cells(land, heights):
    """Land cells whose height matches none of their four neighbours (water
    never matches): the one-cell bumps and pits that read as scratches."""
    cells = []
    for y in range(ROWS):
        for x in range(COLS):
            if land[y][x] and all(not land[ny][nx] or heights[ny][nx] != heights[y][x]
                                  for nx, ny in neighbours(x, y)):
                cells.append((x, y))
    return cells


def settle(land, heights, cliff):
    """Relaxes the slopes, then gives every lone cell company: it takes a
    neighbour's height, or a neighbour takes its height, whichever the slopes
    allow; failing both, a bump comes down to its highest lower neighbour (and
    relax lowers what that leaves too steep) and a pit rises to its lowest
    neighbour, which never breaks a slope. Heights only fall but for pits that
    fill, so this ends."""
    hills = hill_zone()
    for _ in range(60):
        relax(land, heights, cliff)
        lone = lone_cells(land, heights)
        if not lone:
            return
        for x, y in lone:
            v = heights[y][x]
            around = sorted({heights[ny][nx] for nx, ny in neighbours(x, y) if land[ny][nx]},
                            key=lambda h: (abs(h - v), h))
            if not around:
                continue
            done = False
            for h in around:
                if fits(land, heights, cliff, hills, x, y, h):
                    heights[y][x] = h
                    done = True
                    break
            if not done:
                for nx, ny in sorted(neighbours(x, y), key=lambda n: abs(heights[n[1]][n[0]] - v)):
                    if land[ny][nx] and fits(land, heights, cliff, hills, nx, ny, v):
                        heights[ny][nx] = v
                        done = True
                        break
            if not done:
                below = [h for h in around if h < v]
                heights[y][x] = max(below) if below else min(around)


def short_banks(land, heights, longest):
    """Banks facing the viewer no longer than longest cells: from the camera
    they read as scattered dashes rather than as the edge of a rise."""
    banks = []
    for y in range(ROWS - 1):
        x = 0
        while x < COLS:
            start = x
            while (x < COLS and land[y][x] and land[y + 1][x]
                   and heights[y][x] > heights[y + 1][x]):
                x += 1
            if x == start:
                x += 1
            elif x - start <= longest:
                banks.extend((bx, y) for bx in range(start, x))
    return banks


def smooth_banks(land, heights, cliff, longest):
    """Evens out short banks where the slopes allow it, by lifting the cell
    below the bank or lowering the one above, and keeps a change only if it
    leaves no lone cell behind."""
    hills = hill_zone()
    for _ in range(20):
        changed = False
        for x, y in short_banks(land, heights, longest):
            top, low = heights[y][x], heights[y + 1][x]
            if top <= low:
                continue
            for cx, cy, v in ((x, y + 1, top), (x, y, low)):
                old = heights[cy][cx]
                if not fits(land, heights, cliff, hills, cx, cy, v):
                    continue
                heights[cy][cx] = v
                near = [(cx, cy)] + list(neighbours(cx, cy))
                if any(c in near for c in lone_cells_near(land, heights, near)):
                    heights[cy][cx] = old
                    continue
                changed = True
                break
        if not changed:
            return


def lone_cells_near(land, heights, cells):
    return [(x, y) for x, y in cells
            if land[y][x] and all(not land[ny][nx] or heights[ny][nx] != heights[y][x]
                                  for nx, ny in neighbours(x, y))]


def majority(land, heights):
    """One pass of a 3 x 3 mode filter over the land: contour lines come out
    smooth instead of frayed by single cells."""
    out = [row[:] for row in heights]
    for y in range(1, ROWS - 1):
        for x in range(1, COLS - 1):
            if not land[y][x]:
                continue
            counts = {}
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if land[y + dy][x + dx]:
                        h = heights[y + dy][x + dx]
                        counts[h] = counts.get(h, 0) + 1
            best = max(counts.values())
            if counts.get(heights[y][x], 0) < best and best >= 5:
                out[y][x] = min(h for h, c in counts.items() if c == best)
    for y in range(ROWS):
        heights[y][:] = out[y]


def build():
    land = shape_land()
    lagoon = lagoon_cells()
    for x, y in lagoon:
        land[y][x] = False
    # Beaches follow the sea and the lagoon; the stream only gets muddy banks.
    coast = distance_field([(x, y) for y in range(ROWS) for x in range(COLS) if not land[y][x]])
    river = river_cells()
    ponds = pond_cells()
    stream = set(river)
    river |= ponds
    for x, y in river:
        if 0 <= x < COLS and 0 <= y < ROWS:
            land[y][x] = False
    water = [(x, y) for y in range(ROWS) for x in range(COLS) if not land[y][x]]
    shore = distance_field(water)                       # steps to the nearest water
    sea_dist = distance_field([(x, y) for y in range(ROWS) for x in range(COLS) if land[y][x]])

    types = [[GRASS] * COLS for _ in range(ROWS)]
    heights = [[0] * COLS for _ in range(ROWS)]
    cliff = [[any(in_box(x, y, b) for b in CLIFFS) for x in range(COLS)] for y in range(ROWS)]

    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x]:
                # Shallows from two to five cells wide, wider still in the bays.
                reach = 2 + int(noise(x, y, 7.0, 16) * 4)
                if any(ellipse(x, y, b) > -0.6 for b in BAYS):
                    reach += 2
                # The shelf's wide shallows narrow gradually beyond it, so the
                # deep water shows no straight edge.
                reach += max([4 - int(box_distance(x, y, b) / 2) for b in SHELVES] + [0])
                deep = sea_dist[y][x] >= reach and (x, y) not in lagoon and (x, y) not in river
                if (x, y) in lagoon and ellipse(x, y, LAGOON) > 0.55:
                    deep = True
                types[y][x] = DEEP if deep else SHALLOW
                continue
            d = shore[y][x]
            beach = 1 + (noise(x, y, 5.0, 3) > 0.3) + (noise(x, y, 5.0, 3) > 0.45) + (noise(x, y, 5.0, 3) > 0.7)
            # The wet band comes and goes and swells: on some stretches dry
            # sand meets the sea, on others a flat of wet sand two cells deep.
            n = noise(x, y, 6.0, 17)
            wet = 0 if n < 0.32 else (1 if n < 0.66 else 2)
            if any(in_box(x, y, b) for b in SHELVES):
                wet = 3
            for bx, by, r in WIDE_BEACHES:
                if abs(x - bx) <= r and abs(y - by) <= r:
                    beach = 4
            # Lowland behind the beaches, with broad uplands two digits higher:
            # the contours follow smooth curves so each reads as one long bank.
            f = d + (noise(x, y, 6.0, 4) - 0.5) * 3.0
            upland = noise(x, y, 9.0, 4) > 0.58
            base = 0 if f < 3.2 else (4 if upland and f > 6.5 else 2)
            if cliff[y][x]:
                base = max(base, 4)
            if d <= 4 and any(in_box(x, y, b) for b in SHELVES):
                base = 0
            h = base
            for hx, hy, peak, flat in HILLS:
                # A flat top on a broad shoulder three digits lower; the slopes
                # round them are raised later, so the tops keep their shape.
                dy = (y - hy) * (2.2 if y > hy else 1.0)
                r = math.hypot(x - hx, dy) * (1.0 - wobble(x, y, hx, hy, 60)) + (noise(x, y, 2.5, 6) - 0.5) * 1.4
                if r < flat:
                    h = max(h, peak)
                elif r < flat + 3.0:
                    h = max(h, peak - 3)
            heights[y][x] = h
            if cliff[y][x]:
                # The cliff's rock is one to three cells deep, so its inland
                # edge bites in and out rather than running straight.
                types[y][x] = ROCK if d <= 1 + int(noise(x, y, 2.5, 24) * 3) else GRASS
            elif wet and any(0 <= y + dy < ROWS and 0 <= x + dx < COLS and not land[y + dy][x + dx]
                             and (x + dx, y + dy) not in river
                             for dx in range(-wet, wet + 1) for dy in range(-wet, wet + 1)):
                # The wet band touches the water at corners too, so it runs
                # on unbroken where the coast steps diagonally.
                types[y][x] = WET
            elif coast[y][x] <= beach or any(near_chain(x, y, c, 1.0) for c in SPITS):
                types[y][x] = SAND

    # Deep water is the open sea: a deep pocket ringed by shallows reads as a
    # hole punched in the reef, so it fills in (the lagoon keeps its deep middle).
    open_sea = set()
    stack = [(x, y) for y in range(ROWS) for x in range(COLS)
             if (x in (0, COLS - 1) or y in (0, ROWS - 1)) and types[y][x] == DEEP]
    open_sea.update(stack)
    while stack:
        x, y = stack.pop()
        for nx, ny in neighbours(x, y):
            if types[ny][nx] == DEEP and (nx, ny) not in open_sea:
                open_sea.add((nx, ny))
                stack.append((nx, ny))
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] == DEEP and (x, y) not in open_sea and (x, y) not in lagoon:
                types[y][x] = SHALLOW

    majority(land, heights)

    # Banks: the stream runs between wet sand rims with dry sand behind them
    # here and there; the ponds get a sandy rim broken by reeds (dark grass).
    paths = path_cells()
    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x] or cliff[y][x] or types[y][x] != GRASS or (x, y) in paths:
                continue
            near = set(neighbours(x, y))
            ring = {(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
            wide = {(x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3)}
            # Corners count, so the rim stays one band where the stream bends.
            if ring & stream:
                types[y][x] = WET
            elif wide & stream and noise(x, y, 3.0, 22) > 0.5:
                types[y][x] = SAND
            elif near & ponds:
                types[y][x] = DARK if noise(x, y, 2.0, 23) > 0.6 else SAND
            elif ring & ponds and noise(x, y, 2.0, 23) > 0.7:
                types[y][x] = DARK

    def paint(patches, kind, allowed, seed, fray=2.2):
        for px, py, r in patches:
            for y in range(ROWS):
                for x in range(COLS):
                    if math.hypot(x - px, y - py) + (noise(x, y, 2.0, seed) - 0.5) * fray < r:
                        if types[y][x] in allowed and land[y][x]:
                            types[y][x] = kind

    def paint_blobs(discs, kind, allowed, seed):
        for px, py, r in discs:
            for y in range(max(0, int(py - 2 * r) - 2), min(ROWS, int(py + 2 * r) + 3)):
                for x in range(max(0, int(px - 2 * r) - 2), min(COLS, int(px + 2 * r) + 3)):
                    if lobed(x, y, px, py, r, seed) > 0 and types[y][x] in allowed and land[y][x]:
                        types[y][x] = kind

    paint_blobs(WOODS + COPSES, DARK, (GRASS,), 11)
    # Groves scattered by noise, kept off the cast's own cells.
    busy = {(x, y) for x, y in KEEP_LAND}
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] == GRASS and noise(x, y, 4.0, 14) > 0.74 and (x, y) not in busy:
                types[y][x] = DARK
    # Trees keep a cell clear of the huts and campfires, so none crowds their pictures.
    clear = {(x + dx, y + dy) for x, y in KEEP_LAND for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    fray_woods(land, types, clear | path_cells() | site_cells())
    for px, py, r in MEADOWS:
        for y in range(ROWS):
            for x in range(COLS):
                edge = (noise(x, y, 3.5, 12) - 0.5) * 4.5 + (noise(x, y, 1.7, 19) - 0.5) * 1.5
                if math.hypot(x - px, (y - py) * 1.2) + edge < r and types[y][x] == GRASS and land[y][x]:
                    types[y][x] = FLOWERS
    paint(DUNES, SAND, (GRASS, DARK), 15)
    for ridge in OUTCROPS:
        paint_blobs(ridge_discs(ridge), ROCK, (GRASS, DARK, FLOWERS), 13)
    for ridge in GORGE:
        paint_blobs(ridge_discs(ridge), ROCK, (GRASS, DARK, FLOWERS, SAND, WET), 13)
    for ridge in HEADLANDS:
        paint_blobs(ridge_discs(ridge), ROCK, (GRASS, DARK, FLOWERS, SAND, WET), 13)
    paint(BEACH_ROCKS, ROCK, (SAND,), 13, fray=0.8)
    # Paths cut through woods and meadows before these are tidied, so no
    # scrap of either is left standing beside a path.
    for x, y in path_cells():
        if land[y][x] and types[y][x] not in (SAND, WET) and not cliff[y][x]:
            types[y][x] = PATH
    clear_specks(types, ponds, set())
    # Woods and outcrops stand above the ground, so their front edge shows as
    # foliage or a rock face.
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] in (DARK, ROCK) and not cliff[y][x]:
                heights[y][x] = min(9, heights[y][x] + 2)
    # A handful of lone bushes where grass meets the beach, at the grass's own height.
    keep = clear | path_cells() | site_cells()
    bushes = 0
    lone_bushes = set()
    for y in range(ROWS):
        for x in range(COLS):
            if bushes < LONE_BUSHES and types[y][x] == GRASS and (x, y) not in keep and hash2(x, y, 33) > 0.9 and \
                    any(types[ny][nx] == SAND for nx, ny in neighbours(x, y)) and \
                    not any(types[ny][nx] == DARK for nx, ny in neighbours(x, y)):
                types[y][x] = DARK
                bushes += 1
                lone_bushes.add((x, y))
    for hx, hy, w, h, top in HOLLOWS:
        for y in range(hy, hy + h):
            for x in range(hx, hx + w):
                heights[y][x] = min(heights[y][x], top)
    lift(land, heights, cliff)
    settle(land, heights, cliff)
    smooth_banks(land, heights, cliff, 3)
    smooth_banks(land, heights, cliff, 2)
    settle(land, heights, cliff)
    # Hilltops are bare rock in a rounded crown, grass round its edge where
    # the top is wider; a stray rock cell (a wood raised that high, say)
    # goes back to grass.
    for y in range(ROWS):
        for x in range(COLS):
            if land[y][x] and heights[y][x] >= 7 and types[y][x] in (GRASS, DARK, FLOWERS) and \
                    any(lobed(x, y, hx, hy, flat, 62) > 0 for hx, hy, _, flat in HILLS):
                types[y][x] = ROCK
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] == ROCK and not cliff[y][x] and \
                    sum(types[ny][nx] == ROCK for nx, ny in neighbours(x, y)) <= 1:
                types[y][x] = ground_under(types, x, y, ROCK)
    outline_keep = clear | path_cells() | site_cells() | set(UMBRELLAS)
    break_straight_edges(land, types, outline_keep)
    for x, y in path_cells():
        if land[y][x] and types[y][x] not in (SAND, WET) and not cliff[y][x]:
            types[y][x] = PATH
    # A path that runs on past a stretch of dry sand carries on across it:
    # a path stopping at the sand and starting again beyond reads as broken.
    # Wet sand and water still end a path (those are shores).
    for chain in PATHS:
        run = chain_cells(chain)
        laid = [i for i, (x, y) in enumerate(run) if types[y][x] == PATH]
        for a, b in zip(laid, laid[1:]):
            gap = run[a + 1:b]
            if gap and all(land[y][x] and types[y][x] == SAND and not cliff[y][x] for x, y in gap):
                for x, y in gap:
                    types[y][x] = PATH
    for x, y in river_cells(bridges=True):
        types[y][x] = PATH
    # The paths have cut their way through; now the woods' and rocks' edges
    # are rounded off, and any side this leaves straight is broken again.
    shades = {(ux + dx, uy + dy) for ux, uy in UMBRELLAS for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    round_edges(land, types, outline_keep | shades, lone_bushes)
    round_out_clumps(land, types, outline_keep | shades, lone_bushes)
    for _ in range(4):
        round_edges(land, types, outline_keep | shades, lone_bushes)
        cut_corners(types, ROCK, outline_keep | shades)
        break_straight_edges(land, types, outline_keep | shades)
    round_canopies(types, outline_keep | shades)
    round_edges(land, types, outline_keep | shades, lone_bushes)

    # Hilltops turned to rock leave scraps of wood below them; those that
    # stand level with a neighbour go back to grass without leaving a bump.
    clear_specks(types, ponds, lone_bushes, heights, land)

    # Umbrellas stand in sand even where the beach is narrow.
    for ux, uy in UMBRELLAS:
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            if land[uy + dy][ux + dx] and types[uy + dy][ux + dx] != WET:
                types[uy + dy][ux + dx] = SAND

    # Wet sand runs in bands: a patch of fewer than four cells dries to sand.
    for patch in type_patches(types, WET):
        if len(patch) < 4:
            for cx, cy in patch:
                types[cy][cx] = SAND

    # A bank of one or two cells alone in the lawn reads as a dash scratched
    # into the grass: it goes, the pocket below filling up or the shelf
    # above coming down, or else it grows into a contour, wherever the
    # slopes allow it.
    fixed = {c for x, y in KEEP_LAND + UMBRELLAS + sorted(site_cells())
             for c in [(x, y)] + list(neighbours(x, y))}
    fixed |= {(x, y) for hx, hy, w, h, _ in HOLLOWS for y in range(hy, hy + h) for x in range(hx, hx + w)}
    even_out_dashes(land, types, heights, cliff, fixed)
    # Little terraces, and thin ones stacked close above each other, merge
    # into broader plateaus, so the lawns show fewer and longer contours.
    merge_terraces(land, types, heights, cliff, fixed)

    # A rock lying level with the grass all round shows no face, only its
    # top, and reads as a paved ruin rather than an outcrop: it becomes a
    # flower meadow (plain grass is plentiful already).
    for patch in faceless_rocks(land, types, heights):
        for cx, cy in patch:
            types[cy][cx] = FLOWERS

    plant_groves(land, types, heights, fixed | outline_keep | shades)

    # Sites: level, plain ground at the height a site starts from (digit 2).
    for sx, sy in SITES:
        for dy in range(3):
            for dx in range(3):
                types[sy + dy][sx + dx] = GRASS if types[sy + dy][sx + dx] != PATH else PATH
    return land, types, heights


def step_cell(land, heights, x, y):
    """Whether (x, y) shows a bank: land higher than the land south of it."""
    return 0 <= x < COLS and 0 <= y < ROWS - 1 and land[y][x] and land[y + 1][x] and \
        heights[y][x] > heights[y + 1][x]


def lawn_dashes(land, types, heights):
    """Banks of one or two cells on open ground (grass or flowers) with no
    other bank beside, above or below them (corners included), as lists of
    their cells: from the camera each is a short dash, not the edge of a
    rise."""
    found = []
    for y in range(ROWS - 1):
        x = 0
        while x < COLS:
            start = x
            while step_cell(land, heights, x, y):
                x += 1
            if x == start:
                x += 1
                continue
            run = [(cx, y) for cx in range(start, x)]
            around = {(cx + dx, y + dy) for cx, _ in run for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - set(run)
            if len(run) <= 2 and all(types[y][cx] in (GRASS, FLOWERS) for cx, _ in run) and \
                    not any(step_cell(land, heights, ax, ay) for ax, ay in around):
                found.append(run)
    return found


def level_pocket(land, heights, cells, most):
    """The cells joined to cells at the same height, if there are at most
    most of them; else None."""
    v = heights[cells[0][1]][cells[0][0]]
    seen, stack = set(cells), list(cells)
    while stack:
        x, y = stack.pop()
        for nx, ny in neighbours(x, y):
            if land[ny][nx] and heights[ny][nx] == v and (nx, ny) not in seen:
                seen.add((nx, ny))
                stack.append((nx, ny))
                if len(seen) > most:
                    return None
    return seen


def even_out_dashes(land, types, heights, cliff, fixed):
    """Takes away the lawn's lone short banks: for each, the small pocket of
    level ground below it rises to the bank's top, or failing that the small
    shelf above it comes down to its foot, or failing both the bank grows
    into a contour three cells long. A change stands only if every
    slope still suits walkers and it leaves no more lone cells, short dashes
    or steep edges than before."""
    hills = hill_zone()

    def score():
        return (len(lawn_dashes(land, types, heights)), len(lone_cells(land, heights)),
                len(check_slopes(land, heights)))

    def attempt(change, before):
        """Makes the change {cell: height}; undoes it unless it helps."""
        if any(c in fixed or cliff[c[1]][c[0]] or not land[c[1]][c[0]] for c in change):
            return False
        old = {(cx, cy): heights[cy][cx] for cx, cy in change}
        for (cx, cy), v in change.items():
            heights[cy][cx] = v
        after = score()
        if all(fits(land, heights, cliff, hills, cx, cy, v) for (cx, cy), v in change.items()) and \
                after[0] < before[0] and after[1] <= before[1] and after[2] <= before[2]:
            return True
        for (cx, cy), h in old.items():
            heights[cy][cx] = h
        return False

    for run in lawn_dashes(land, types, heights):
        x, y = run[0]
        if not step_cell(land, heights, x, y):
            continue
        top, low = heights[y][x], heights[y + 1][x]
        before = score()
        changes = []
        for cells, v in (([(cx, y + 1) for cx, _ in run], top), (run, low)):
            pocket = level_pocket(land, heights, cells, 12)
            if pocket is not None:
                changes.append({c: v for c in pocket})
        # Failing that the bank grows to three cells along the contour: each
        # cell it takes in either rises to the bank's top or sinks to its foot.
        for first in range(run[-1][0] - 2, run[0][0] + 1):
            new = [cx for cx in range(first, first + 3) if (cx, y) not in run]
            if not all(0 <= cx < COLS for cx in new):
                continue
            for way in range(1 << len(new)):
                changes.append({((cx, y) if way >> i & 1 else (cx, y + 1)): (top if way >> i & 1 else low)
                                for i, cx in enumerate(new)})
        for change in changes:
            if attempt(change, before):
                break


def lawn_contours(land, types, heights):
    """The banks facing the viewer that show on open ground (grass or
    flowers), as lines: cells of bank joined in any direction (a wood's
    bank shows trunks, not turf, so it carries no line on). Returns the lines that are short (at most
    three cells) and the lines that run within two cells of another line, one
    above the other, as two thin terraces where one rise would read better."""
    banks = {(x, y) for y in range(ROWS - 1) for x in range(COLS)
             if types[y][x] in (GRASS, FLOWERS) and step_cell(land, heights, x, y)}
    label = {}
    lines = []
    for cell in sorted(banks):
        if cell in label:
            continue
        label[cell] = len(lines)
        line, stack = [], [cell]
        while stack:
            x, y = stack.pop()
            line.append((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in banks and n not in label:
                        label[n] = len(lines)
                        stack.append(n)
        lines.append(line)
    short, stacked = [], []
    for i, line in enumerate(lines):
        if len(line) <= 3:
            short.append(line)
        elif any(label.get((x, y + dy), i) != i for x, y in line for dy in (-2, -1, 1, 2)):
            stacked.append(line)
    return short, stacked


def ramp(land, heights, cliff, hills, change, fixed, most):
    """The change {cell: height} grown so that walkers can still climb every
    slope round it: each neighbour left too far above or below a changed cell
    follows it by as little as it must, and so on outward, as a ramp. None if
    it would touch a fixed cell, a cliff or the water's edge, or spread
    beyond most cells."""
    new = dict(change)
    queue = list(change)
    while queue:
        x, y = queue.pop()
        if (x, y) in fixed or cliff[y][x] or not land[y][x]:
            return None
        v = new[(x, y)]
        for nx, ny in neighbours(x, y):
            if not land[ny][nx]:
                continue
            h = new.get((nx, ny), heights[ny][nx])
            if ny == y + 1:
                lo, hi = v - south_drop(hills, x, y), v + 1
            elif ny == y - 1:
                lo, hi = v - 1, v + south_drop(hills, nx, ny)
            else:
                lo, hi = v - 1, v + 1
            if h < lo or h > hi:
                if cliff[ny][nx]:
                    continue
                new[(nx, ny)] = min(max(h, lo), hi)
                queue.append((nx, ny))
                if len(new) > most:
                    return None
    return new

def merge_terraces(land, types, heights, cliff, fixed):
    """Gathers the lawn's little terraces into broader plateaus: for each
    short bank line, and each line with another just above or below it, the
    level ground below it rises to its top or the shelf above it comes down
    to its foot. A change stands only if every slope still suits walkers,
    there are fewer such lines, and no more lone cells, lone dashes or steep
    edges than before. Where the new level would leave a slope too steep
    to climb beside it, the ground round it follows as a ramp."""
    hills = hill_zone()

    def score():
        short, stacked = lawn_contours(land, types, heights)
        return (len(short), len(stacked), len(lawn_dashes(land, types, heights)),
                len(lone_cells(land, heights)), len(check_slopes(land, heights)))

    def better(after, before):
        return after[0] <= before[0] and after[0] + after[1] < before[0] + before[1] and \
            all(a <= b for a, b in zip(after[2:], before[2:]))

    for _ in range(3):
        changed = False
        short, stacked = lawn_contours(land, types, heights)
        for line in short + stacked:
            before = score()
            for x, y in sorted(line):
                if not step_cell(land, heights, x, y):
                    continue
                top, low = heights[y][x], heights[y + 1][x]
                changes = []
                for cells, v in (([(x, y + 1)], top), ([(x, y)], low)):
                    pocket = level_pocket(land, heights, cells, 40)
                    if pocket is not None:
                        changes.append({c: v for c in pocket})
                done = False
                for change in changes:
                    change = ramp(land, heights, cliff, hills, change, fixed, 60)
                    if change is None:
                        continue
                    old = {(cx, cy): heights[cy][cx] for cx, cy in change}
                    for (cx, cy), v in change.items():
                        heights[cy][cx] = v
                    if all(fits(land, heights, cliff, hills, cx, cy, v) for (cx, cy), v in change.items()) and \
                            better(score(), before):
                        done = changed = True
                        break
                    for (cx, cy), h in old.items():
                        heights[cy][cx] = h
                if done:
                    break
        if not changed:
            return


def lawn_room(types):
    """For each cell of plain grass, the distance to the nearest cell of
    anything else: how empty the lawn round it is."""
    others = [(x, y) for y in range(ROWS) for x in range(COLS) if types[y][x] != GRASS]
    room = {}
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] == GRASS:
                room[(x, y)] = math.sqrt(min((x - ox) ** 2 + (y - oy) ** 2 for ox, oy in others))
    return room


def plant_groves(land, types, heights, keep):
    """Breaks the widest empty lawns: a grove goes where the grass is
    emptiest, on level plain grass clear of the cast, paths and other trees,
    and stands a digit above it, so its edge shows a bank of trunks yet
    walkers can still climb onto it from any side. The emptiest spot is
    looked for again after each grove, so they spread out."""
    for _ in range(GROVES):
        room = lawn_room(types)
        best = None
        for (x, y), r in room.items():
            for shape in GROVE_SHAPES:
                cells = [(x + dx - 1, y + dy - 1) for dx, dy in shape]
                ring = {(cx + ax, cy + ay) for cx, cy in cells for ax in (-1, 0, 1) for ay in (-1, 0, 1)}
                if not all(0 < cx < COLS - 1 and 0 < cy < ROWS - 1 for cx, cy in ring):
                    continue
                level = heights[cells[0][1]][cells[0][0]]
                if any(c in keep for c in ring) or \
                        not all(land[cy][cx] and types[cy][cx] in (GRASS, FLOWERS) and heights[cy][cx] == level
                                for cx, cy in ring):
                    continue
                score = (r, -y, -x, shape)
                if best is None or score > best[0]:
                    best = (score, cells)
        if best is None:
            return
        for cx, cy in best[1]:
            types[cy][cx] = DARK
            heights[cy][cx] += 1


def faceless_rocks(land, types, heights):
    """The patches of rock that neither touch water nor show a face: only
    banks facing the viewer are drawn, so a rock reads as a crag only where
    one of its cells stands above the land south of it or at the foot of a
    bank above it."""
    found = []
    for patch in type_patches(types, ROCK):
        cells = set(patch)
        shore = any(not land[ny][nx] for cx, cy in patch for nx, ny in neighbours(cx, cy))
        face = any((cy + 1 < ROWS and land[cy + 1][cx] and heights[cy][cx] > heights[cy + 1][cx]) or
                   (cy > 0 and land[cy - 1][cx] and (cx, cy - 1) not in cells and
                    heights[cy - 1][cx] > heights[cy][cx]) for cx, cy in patch)
        if not shore and not face:
            found.append(patch)
    return found


def check_slopes(land, heights):
    bad = []
    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x]:
                continue
            for nx, ny in neighbours(x, y):
                if land[ny][nx] and heights[y][x] - heights[ny][nx] > (4 if ny == y + 1 else 1):
                    bad.append((x, y))
                    break
    return bad


def main():
    land, types, heights = build()
    map_rows = []
    height_rows = []
    for y in range(ROWS):
        map_rows.append("".join(str(types[y][x]) for x in range(COLS)))
        height_rows.append("".join(str(heights[y][x]) if land[y][x] else "-" for x in range(COLS)))
    folder = os.path.join(ROOT, "assets", "terrain")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "map.txt"), "w") as f:
        f.write("\n".join(map_rows) + "\n")
    with open(os.path.join(folder, "height.txt"), "w") as f:
        f.write("\n".join(height_rows) + "\n")
    print("shape_island: %d cells on steep edges (cliff coasts)" % len(check_slopes(land, heights)))


if __name__ == "__main__":
    main()
