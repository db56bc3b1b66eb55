#!/usr/bin/env python3
"""Lays out the island's terrain grids from the description below.

    python3 tools/art/shape_island.py      # rewrites assets/terrain/*.txt

The grids in assets/terrain/ are the real source of map.dat and height.dat;
this script is how their first full draft was made, from a handful of shapes
(land masses, a lagoon, hills, woods, paths). Rerunning it overwrites any
hand edits to the grids, so either edit the description here and rerun, or
edit the grids and stop using this script.

Tile types: 0 grass, 1 dark grass, 2 sand, 3 wet sand, 4 shallow water,
5 deep water, 6 site, 7 rock, 8 path, 9 flowers.
"""
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COLS, ROWS = 100, 72

GRASS, DARK, SAND, WET, SHALLOW, DEEP, SITE, ROCK, PATH, FLOWERS = range(10)
WATER = (SHALLOW, DEEP)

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

# The lagoon: an inland pool with sandy shores; the umbrella at (29,29) sits on its south shore.
LAGOON = (29, 24, 5.5, 3.6)

# Hills: (centre x, centre y, peak digit, radius in cells where the rise begins).
HILLS = [
    (50, 19, 9, 8.0),
    (56, 46, 6, 5.5),
    (22, 47, 6, 5.0),
    (36, 8, 7, 6.5),
    (82, 40, 6, 5.5),
]

# Rocky headland: coast cells here become rock cliffs instead of beaches.
CLIFFS = [
    (72, 8, 96, 22),   # x0, y0, x1, y1 (inclusive)
    (0, 24, 6, 36),
]

# Beaches are wider near the umbrellas so each shade square holds plenty of sand.
WIDE_BEACHES = [(54, 10, 8), (12, 56, 8), (33, 59, 8)]

# Cells that must be open, gently sloped land (the cast and the building sites).
KEEP_LAND = [
    (10, 10), (10, 12), (19, 14), (8, 7), (14, 36), (18, 36), (16, 36),
    (61, 38), (44, 23), (76, 32), (44, 41), (72, 33), (65, 56), (12, 46),
    (54, 10), (29, 29), (12, 56), (33, 59),
]
SITES = [(17, 20), (65, 19)]  # top-left cells of the 3x3 sites

# Paths between huts, campfires and the sites, as chains of waypoints.
PATHS = [
    [(12, 46), (14, 41), (16, 36), (17, 29), (18, 23)],
    [(18, 19), (19, 14), (10, 12)],
    [(16, 36), (24, 34), (29, 31)],
    [(44, 23), (44, 32), (44, 41)],
    [(44, 41), (52, 40), (61, 38)],
    [(61, 38), (67, 35), (72, 33), (76, 32)],
    [(61, 38), (63, 47), (65, 56)],
    [(72, 33), (68, 26), (66, 22)],
    [(44, 23), (37, 27), (33, 29)],
    [(44, 41), (38, 50), (33, 56)],
]

# Woods (dark grass) and meadows (flowers): (x, y, radius).
WOODS = [(8, 18, 4.5), (30, 14, 4), (58, 55, 4), (81, 32, 3.5), (25, 40, 4), (40, 34, 3.5), (72, 44, 4)]
MEADOWS = [(13, 28, 3), (52, 34, 2.8), (72, 52, 3), (36, 44, 3), (26, 18, 2.2), (60, 24, 2.5)]
OUTCROPS = [(7, 31, 1.6), (87, 44, 1.5), (48, 58, 1.4), (37, 38, 1.2)]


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


def neighbours(x, y):
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        nx, ny = x + dx, y + dy
        if 0 <= nx < COLS and 0 <= ny < ROWS:
            yield nx, ny


def in_box(x, y, box):
    return box[0] <= x <= box[2] and box[1] <= y <= box[3]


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
            land[y][x] = v > 0 and 2 <= x < COLS - 2 and 2 <= y < ROWS - 2
    for x, y in KEEP_LAND:
        for dy in range(-2, 3):
            for dx in range(-2, 3):
                land[y + dy][x + dx] = True
    for sx, sy in SITES:
        for dy in range(-1, 4):
            for dx in range(-1, 4):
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


def path_cells():
    cells = set()
    for chain in PATHS:
        for (x0, y0), (x1, y1) in zip(chain, chain[1:]):
            # Walk in 4-connected steps, alternating axes by the larger gap so
            # the path wanders diagonally instead of making one long L.
            x, y = x0, y0
            cells.add((x, y))
            while (x, y) != (x1, y1):
                if abs(x1 - x) * abs(y1 - y0 or 1) >= abs(y1 - y) * abs(x1 - x0 or 1) and x != x1:
                    x += 1 if x1 > x else -1
                elif y != y1:
                    y += 1 if y1 > y else -1
                else:
                    x += 1 if x1 > x else -1
                cells.add((x, y))
    return cells


def build():
    land = shape_land()
    lagoon = lagoon_cells()
    for x, y in lagoon:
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
                deep = sea_dist[y][x] >= 3 and (x, y) not in lagoon
                if (x, y) in lagoon and ellipse(x, y, LAGOON) > 0.55:
                    deep = True
                types[y][x] = DEEP if deep else SHALLOW
                continue
            d = shore[y][x]
            beach = 2 + (noise(x, y, 4.0, 3) > 0.6)
            for bx, by, r in WIDE_BEACHES:
                if abs(x - bx) <= r and abs(y - by) <= r:
                    beach = 4
            base = 0 if d <= 2 else 1 if d <= 4 else 2 + (noise(x, y, 5.0, 4) > 0.55)
            if cliff[y][x]:
                base = max(base, 3 + int(noise(x, y, 3.0, 5) * 3))
            h = base
            for hx, hy, peak, radius in HILLS:
                r = math.hypot(x - hx, (y - hy) * 1.15) + (noise(x, y, 3.0, 6) - 0.5) * 2.0
                lift = peak - max(0.0, r) * peak / radius
                h = max(h, int(round(lift)))
            heights[y][x] = h
            if cliff[y][x]:
                types[y][x] = ROCK if d <= 2 else GRASS
            elif d <= 1:
                types[y][x] = WET
            elif d <= beach:
                types[y][x] = SAND

    # Gentle slopes: no land cell more than one digit above a neighbour, so
    # walkers can go both ways anywhere except on the cliffs.
    changed = True
    while changed:
        changed = False
        for y in range(ROWS):
            for x in range(COLS):
                if not land[y][x]:
                    continue
                for nx, ny in neighbours(x, y):
                    if land[ny][nx] and not (cliff[y][x] or cliff[ny][nx]):
                        if heights[y][x] > heights[ny][nx] + 1:
                            heights[y][x] = heights[ny][nx] + 1
                            changed = True
                    elif not land[ny][nx] and not cliff[y][x] and heights[y][x] > 1:
                        heights[y][x] = 1
                        changed = True

    def paint(patches, kind, allowed, seed):
        for px, py, r in patches:
            for y in range(ROWS):
                for x in range(COLS):
                    if math.hypot(x - px, y - py) + (noise(x, y, 2.0, seed) - 0.5) * 2.2 < r:
                        if types[y][x] in allowed and land[y][x]:
                            types[y][x] = kind

    paint(WOODS, DARK, (GRASS,), 11)
    paint(MEADOWS, FLOWERS, (GRASS,), 12)
    paint(OUTCROPS, ROCK, (GRASS, DARK), 13)
    # Hilltops are bare rock.
    for y in range(ROWS):
        for x in range(COLS):
            if land[y][x] and heights[y][x] >= 7 and types[y][x] in (GRASS, DARK, FLOWERS):
                types[y][x] = ROCK
    # Scattered dark tufts in open grass for texture at map scale.
    for y in range(ROWS):
        for x in range(COLS):
            if types[y][x] == GRASS and hash2(x, y, 21) > 0.93:
                types[y][x] = DARK
    for x, y in path_cells():
        if land[y][x] and types[y][x] not in (SAND, WET) and not cliff[y][x]:
            types[y][x] = PATH

    # Sites: level, plain ground at the height a site starts from (digit 2).
    for sx, sy in SITES:
        for dy in range(3):
            for dx in range(3):
                types[sy + dy][sx + dx] = GRASS if types[sy + dy][sx + dx] != PATH else PATH
    return land, types, heights


def check_slopes(land, heights):
    bad = []
    for y in range(ROWS):
        for x in range(COLS):
            if not land[y][x]:
                continue
            for nx, ny in neighbours(x, y):
                if land[ny][nx] and abs(heights[y][x] - heights[ny][nx]) > 1:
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
    print("shape_island: %d cliff-edge cells" % len(check_slopes(land, heights)))


if __name__ == "__main__":
    main()
