#!/usr/bin/env python3
"""Renders camera views of the island from assets/, the way the show draws them.

    python3 tools/art/preview.py [--out docs] [--scale 2] [--view COL ROW ...]
                                 [--offices STAGE] [--sheet] [--overview]

With no --view it renders every view of the camera path. --offices draws the
building sites as they look when the offices go up: 'low' (height 16, just
started) or 'high' (height 72, finished). --sheet also writes sheet.png, every
tile and sprite enlarged, for checking the art itself; --overview writes
island.png, the whole map at full size.

It follows the program's drawing rules (cell faces lifted by their height,
walls below, rows top to bottom, actors after the terrain with their image's
top-left 4 px above their cell's face) so the pictures can be trusted while
the art is being made; the show's own screenshots replace them later.
"""
import argparse
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402

VIEW_W, VIEW_H = 320, 240
COLS, ROWS = 20, 15

CAMERA_PATH = [
    (44, 41), (17, 20), (29, 48), (55, 12), (7, 13), (44, 0), (19, 22), (5, 49),
    (23, 52), (6, 29), (55, 49), (2, 39), (34, 16), (47, 45), (66, 25),
]

# The cast the show starts with, in spawn order (later ones are drawn on top).
CAST = [
    ("tree", 10, 10), ("islander", 10, 12), ("islander", 19, 14), ("islander", 19, 14),
    ("islander", 19, 14), ("islander", 19, 14), ("surfie", 8, 7), ("umbrella", 54, 10),
    ("umbrella", 29, 29), ("umbrella", 12, 56), ("umbrella", 33, 59), ("cfire01", 16, 36),
    ("cfire01", 61, 38), ("cfire01", 44, 23), ("cfire01", 76, 32), ("cfire01", 61, 38),
    ("surfie", 14, 36), ("surfie", 18, 36), ("hut", 44, 41), ("hut", 72, 33),
    ("hut", 65, 56), ("hut", 12, 46),
]
SITES = [(17, 20), (65, 19)]  # top-left cells; the office stands on the middle one


def png(pixels, scale):
    height = len(pixels) * scale
    width = len(pixels[0]) * scale
    raw = bytearray()
    for row in pixels:
        line = bytearray(b"\0")
        for r, g, b in row:
            line += bytes((r, g, b)) * scale
        for _ in range(scale):
            raw += line

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def terrain_cells(sources, offices):
    """(type, height in pixels) per cell; bobbing cells get a fixed random height."""
    rng = random.Random(1)
    cells = []
    for y in range(make_data.MAP_ROWS):
        row = []
        for x in range(make_data.MAP_COLS):
            kind = int(sources["map"][y][x])
            digit = sources["height"][y][x]
            h = rng.randint(8, 11) if digit == "-" else 4 * int(digit) + 8
            row.append([kind, h])
        cells.append(row)
    if offices:
        for sx, sy in SITES:
            for y in range(sy, sy + 3):
                for x in range(sx, sx + 3):
                    cells[y][x] = [6, 16 if offices == "low" else 72]
    return cells


def tile_parts(tileset):
    tiles = []
    for i in range(len(tileset[0]) // make_data.TILE_STRIDE):
        x0 = i * make_data.TILE_STRIDE
        top = [row[x0:x0 + 14] for row in tileset[0:14]]
        wall = [row[x0:x0 + 14] for row in tileset[14:28]]
        tiles.append((top, wall, tileset[0][x0 + 14]))
    return tiles


def render(sources, cells, tiles, sx, sy, cast, cols=COLS, rows=ROWS):
    width, height = 16 * cols, 16 * rows
    img = [[(0, 0, 0)] * width for _ in range(height)]

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            img[y][x] = c

    for row in range(sy, sy + rows):
        for col in range(sx, sx + cols):
            kind, h = cells[row][col]
            top, wall, edge = tiles[kind]
            X, Y = 16 * (col - sx), 16 * (row - sy)
            T = Y - h
            for j in range(14):
                for i in range(14):
                    put(X + 1 + i, T + 1 + j, top[j][i])
            for i in range(16):
                put(X + i, T, edge)
                put(X + i, T + 15, edge)
            for j in range(16):
                put(X, T + j, edge)
                put(X + 15, T + j, edge)
            if h != 0:
                for y in range(T + 16, Y + 17):
                    put(X, y, edge)
                    put(X + 15, y, edge)
            y = T + 16
            for _ in range(h // 14):
                for j in range(14):
                    for i in range(14):
                        put(X + 1 + i, y + j, wall[j][i])
                y += 14
            rest = h % 14
            for j in range(rest):
                for i in range(14):
                    put(X + 1 + i, Y + 16 - rest + j, wall[j][i])
    for name, x, y in cast:
        pic = sources["sprites"][name]
        X = 16 * (x - sx)
        Y = 16 * (y - sy) - cells[y][x][1] - 4
        for j, line in enumerate(pic):
            for i, c in enumerate(line):
                if c != make_data.MASK:
                    put(X + i, Y + j, c)
    return img


def sheet(sources, tiles):
    """Every tile (face over wall) and sprite side by side on grey."""
    grey = (96, 96, 104)
    items = [[t[0] + t[1]] for t in tiles] + [[p] for p in sources["sprites"].values()]
    width = sum(len(i[0][0]) + 4 for i in items) + 4
    height = max(len(i[0]) for i in items) + 8
    img = [[grey] * width for _ in range(height)]
    x = 4
    for item in items:
        pic = item[0]
        for j, line in enumerate(pic):
            for i, c in enumerate(line):
                if c != make_data.MASK:
                    img[4 + j][x + i] = c
        x += len(pic[0]) + 4
    return img


def main(argv):
    parser = argparse.ArgumentParser(description="Render camera views of the island.")
    parser.add_argument("--out", default=os.path.join(make_data.ROOT, "docs"))
    parser.add_argument("--scale", type=int, default=2)
    parser.add_argument("--view", type=int, nargs=2, action="append", metavar=("COL", "ROW"))
    parser.add_argument("--offices", choices=("low", "high"))
    parser.add_argument("--sheet", action="store_true")
    parser.add_argument("--overview", action="store_true", help="also write island.png, the whole map")
    args = parser.parse_args(argv)
    sources = make_data.load_sources()
    tiles = tile_parts(sources["tileset"])
    cells = terrain_cells(sources, args.offices)
    cast = list(CAST)
    if args.offices:
        cast += [("office", sx + 1, sy + 1) for sx, sy in SITES]
    os.makedirs(args.out, exist_ok=True)
    views = [tuple(v) for v in args.view] if args.view else CAMERA_PATH
    for number, (sx, sy) in enumerate(views):
        index = CAMERA_PATH.index((sx, sy)) if (sx, sy) in CAMERA_PATH else number
        name = "view-%02d-%d-%d%s.png" % (index, sx, sy, "-" + args.offices if args.offices else "")
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(png(render(sources, cells, tiles, sx, sy, cast), args.scale))
        print("preview: %s" % name)
    if args.overview:
        whole = render(sources, cells, tiles, 0, 0, cast, make_data.MAP_COLS, make_data.MAP_ROWS)
        with open(os.path.join(args.out, "island.png"), "wb") as f:
            f.write(png(whole, 1))
    if args.sheet:
        with open(os.path.join(args.out, "sheet.png"), "wb") as f:
            f.write(png(sheet(sources, tiles), max(args.scale, 4)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
