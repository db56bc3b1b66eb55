#!/usr/bin/env python3
"""Draws the first draft of assets/tiles/tileset.txt from simple texture rules.

    python3 tools/art/draft_tiles.py     # rewrites assets/tiles/tileset.txt

The text file is the real source of tileset.bmp and may be touched up by hand;
rerunning this script overwrites such edits. Each tile is 14 x 14 of top face
followed by 14 x 14 of wall, in palette characters (assets/palette.txt).

Walls are drawn so their top rows read well on their own: on most of the
island only the top 4 to 8 rows of a wall show, and a tall cliff repeats the
image every 14 rows, so the pattern also has to stack.
"""
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
N = 14


def rnd(x, y, seed):
    h = (x * 73856093 ^ y * 19349663 ^ seed * 83492791) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def blank(ch):
    return [[ch] * N for _ in range(N)]


def speckle(img, seed, table):
    """table: list of (threshold, char); the first whose threshold exceeds the roll wins."""
    for y in range(N):
        for x in range(N):
            roll = rnd(x, y, seed)
            for limit, ch in table:
                if roll < limit:
                    img[y][x] = ch
                    break
    return img


def tufts(img, seed, light, dark, count):
    """Little two-pixel grass blades: a light tip over a dark root."""
    for k in range(count):
        x = int(rnd(k, 1, seed) * N)
        y = int(rnd(k, 2, seed) * (N - 1))
        img[y][x] = light
        img[y + 1][x] = dark
    return img


def earth_wall(seed, lip):
    """Earth under a grassy (or trodden) top: a one-pixel lip of the top's
    dark shade, then earth with darker strata and a few bedded stones, so even
    the 4-pixel step between neighbouring heights reads as a bank."""
    img = blank("d")
    for x in range(N):
        img[0][x] = lip
        img[1][x] = lip if rnd(x, 1, seed) < 0.3 else "D"
    speckle_rows(img, 2, seed, [(0.10, "D"), (0.13, "m")])
    for y in (6, 11):
        for x in range(N):
            if rnd(x, y, seed + 5) < 0.55:
                img[y][x] = "D"
    for k in range(3):
        x = 1 + int(rnd(k, 7, seed) * (N - 3))
        y = 3 + int(rnd(k, 8, seed) * 9)
        img[y][x] = "L"
        img[y][x + 1] = "j"
    return img


def speckle_rows(img, first, seed, table):
    for y in range(first, N):
        for x in range(N):
            roll = rnd(x, y, seed)
            for limit, ch in table:
                if roll < limit:
                    img[y][x] = ch
                    break


def grass_top(seed):
    img = speckle(blank("a"), seed, [(0.10, "A"), (0.14, "H")])
    return tufts(img, seed + 1, "H", "A", 6)


def dark_top(seed):
    """Tree crowns seen from above: four round crowns a tile, lit from the
    top left, with dark gaps between them, so a wood reads as many trees."""
    img = speckle(blank("Z"), seed, [(0.15, "k")])
    crown = [
        "..zzz..",
        ".zAAzz.",
        "zAHAzzz",
        "zAAzzzZ",
        "zzzzzZZ",
        ".zzzZZ.",
        "..ZZZ..",
    ]
    for ox, oy in ((0, 0), (7, 1), (1, 7), (8, 8)):
        for j, line in enumerate(crown):
            for i, ch in enumerate(line):
                x, y = ox + i - 0, oy + j
                if ch != "." and 0 <= x < N and 0 <= y < N:
                    img[y][x] = ch
    return img


def foliage_wall(seed):
    """The edge of a wood: leaves hanging over dark trunks."""
    img = blank("Z")
    for x in range(N):
        img[0][x] = "z"
        img[1][x] = "z" if rnd(x, 1, seed) < 0.6 else "A"
        img[2][x] = "Z" if rnd(x, 2, seed) < 0.5 else "z"
        img[3][x] = "Z" if rnd(x, 3, seed) < 0.7 else "z"
    for x in (2, 6, 11):
        for y in range(4, N):
            img[y][x] = "I"
            if y > 5 and rnd(x, y, seed) < 0.3:
                img[y][x + 1] = "M"
    speckle_rows(img, 4, seed + 1, [(0.08, "z")])
    for x in range(N):
        if rnd(x, 13, seed) < 0.6:
            img[13][x] = "m"
    return img


def sand_top(seed):
    img = speckle(blank("e"), seed, [(0.12, "E"), (0.15, "q"), (0.17, "W")])
    # Wind ripples.
    for y in (4, 10):
        for x in range(2, 11):
            if rnd(x, y, seed + 2) < 0.6:
                img[y + (x // 5) % 2][x] = "E"
    return img


def sand_wall(seed):
    img = blank("E")
    for x in range(N):
        img[0][x] = "e"
    speckle_rows(img, 1, seed, [(0.15, "q"), (0.22, "e")])
    for y in (5, 10):
        for x in range(N):
            if rnd(x, y, seed + 3) < 0.7:
                img[y][x] = "q"
    return img


def wet_top(seed):
    img = speckle(blank("n"), seed, [(0.14, "N"), (0.2, "E")])
    # A curl of spent foam and a shell.
    for x in range(1, 7):
        img[11 + (x % 3 == 0)][x] = "i"
    img[3][9] = "W"
    img[3][10] = "o"
    return img


def wet_wall(seed):
    img = blank("N")
    for x in range(N):
        img[0][x] = "n"
    speckle_rows(img, 1, seed, [(0.2, "q"), (0.26, "n")])
    return img


def water_top(seed, base, wave, glint):
    img = blank(base)
    # Short wave crests, offset so neighbouring cells do not line up in stripes.
    for y, x0 in ((2, 1), (6, 7), (10, 2), (12, 9)):
        for x in range(x0, min(N, x0 + 4)):
            img[y][x] = wave
        img[y - 1][min(N - 1, x0 + 1)] = glint if y % 4 == 2 else wave
    return img


def water_wall(top, mid, low, seed):
    img = blank(mid)
    for x in range(N):
        img[0][x] = top
        img[1][x] = top if rnd(x, 1, seed) < 0.5 else mid
    speckle_rows(img, 6, seed, [(0.35, low)])
    for y in range(10, N):
        for x in range(N):
            img[y][x] = low
    return img


def site_top(seed):
    img = speckle(blank("4"), seed, [(0.18, "3"), (0.24, "5")])
    # Poured slab with a hazard-striped border that reads both as a building
    # site at ground level and as a roof once the block has risen.
    for i in range(N):
        ch = "9" if (i // 2) % 2 == 0 else "k"
        img[0][i] = ch
        img[N - 1][i] = ch
        img[i][0] = ch
        img[i][N - 1] = ch
    for y in (4, 9):
        for x in range(3, 11):
            img[y][x] = "5"
    return img


def site_wall(seed):
    # Office facade: concrete frame, two windows across and two down per tile.
    img = blank("4")
    for y in range(N):
        for x in range(N):
            if y in (0, 7):
                img[y][x] = "3"
            elif y in (1, 8):
                img[y][x] = "4"
    for wy in (2, 9):
        for wx in (1, 8):
            for y in range(wy, wy + 4):
                for x in range(wx, wx + 5):
                    img[y][x] = "1"
            img[wy][wx] = "2"
            img[wy][wx + 1] = "2"
            img[wy + 1][wx] = "2"
            for x in range(wx, wx + 5):
                img[wy + 4][x] = "5"
    return img


def rock_top(seed):
    img = speckle(blank("l"), seed, [(0.22, "L"), (0.27, "W")])
    # Cracks.
    for x, y in ((2, 3), (3, 3), (4, 4), (5, 4), (9, 8), (10, 9), (10, 10), (4, 11), (5, 11), (6, 12)):
        img[y][x] = "J"
    for x, y in ((2, 2), (3, 2), (9, 7), (4, 10)):
        img[y][x] = "l"
    return img


def rock_wall(seed):
    img = blank("j")
    for x in range(N):
        img[0][x] = "J"
    # Blocky strata with dark joints.
    for y in (4, 9):
        for x in range(N):
            img[y][x] = "J"
    for y, xs in ((1, (4, 10)), (5, (2, 8, 12)), (10, (5, 11))):
        for x in xs:
            for yy in range(y, min(N, y + 3)):
                img[yy][x] = "J"
    speckle_rows(img, 1, seed, [(0.08, "L")])
    return img


def path_top(seed):
    img = speckle(blank("u"), seed, [(0.14, "U"), (0.2, "e")])
    for x, y in ((3, 4), (9, 2), (11, 9), (5, 11)):
        img[y][x] = "L"
        img[y][x + 1] = "U"
    return img


def flowers_top(seed):
    """Grass with little five-dot blossoms: a petal colour round a yellow eye."""
    img = speckle(blank("a"), seed, [(0.12, "A"), (0.15, "H")])
    petals = ["x", "W", "o", "x", "W"]
    spots = ((2, 2), (8, 1), (11, 6), (4, 7), (9, 11), (2, 11))
    for k, (x, y) in enumerate(spots):
        ch = petals[k % len(petals)]
        for dx, dy in ((0, -1), (-1, 0), (1, 0), (0, 1)):
            if 0 <= x + dx < N and 0 <= y + dy < N:
                img[y + dy][x + dx] = ch
        img[y][x] = "X"
        if y + 2 < N:
            img[y + 2][x] = "A"
    return img


# (index, name, edge character, top, wall). Open ground and water are outlined in
# their own colour so cells join; woods and rock in a darker one.
TILES = [
    (0, "grass", "a", grass_top(1), earth_wall(2, "A")),
    (1, "dark grass", "Z", dark_top(3), foliage_wall(4)),
    (2, "sand", "e", sand_top(5), sand_wall(6)),
    (3, "wet sand", "n", wet_top(7), wet_wall(8)),
    (4, "shallow water", "c", water_top(9, "c", "C", "i"), water_wall("c", "C", "v", 10)),
    (5, "deep water", "v", water_top(11, "C", "v", "c"), water_wall("C", "v", "V", 12)),
    (6, "site", "5", site_top(13), site_wall(14)),
    (7, "rock", "j", rock_top(15), rock_wall(16)),
    (8, "path", "u", path_top(17), earth_wall(18, "U")),
    (9, "flowers", "a", flowers_top(19), earth_wall(20, "A")),
]


def main():
    out = [
        "# Tile set: one section per tile type, '[N name] edge=C'.",
        "# 14 rows of top face, then 14 rows of wall; C is the outline colour.",
        "# Characters are from assets/palette.txt. First drafted by tools/art/draft_tiles.py.",
        "",
    ]
    for index, name, edge, top, wall in TILES:
        out.append("[%d %s] edge=%s" % (index, name, edge))
        out.extend("".join(row) for row in top)
        out.extend("".join(row) for row in wall)
        out.append("")
    path = os.path.join(ROOT, "assets", "tiles", "tileset.txt")
    with open(path, "w") as f:
        f.write("\n".join(out))
    print("draft_tiles: wrote %s" % path)


if __name__ == "__main__":
    main()
