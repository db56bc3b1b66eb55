#!/usr/bin/env python3
"""Draws the program's icon from the island's own art.

    python3 tools/art/make_icons.py [--out DIR] [--assets DIR]

The icon is a rounded tile of sea holding the island seen from above (each
cell of assets/terrain/map.txt in the mean colour of its tile's top face),
with the show's palm tree and beach umbrella standing on it at the sizes
where they can still be read. Every size is drawn straight from that scene
with 16 or more samples a pixel, not scaled from a larger picture, so the
small ones stay sharp.

Output (default assets/icons/): island-N.png for N in SIZES, RGBA; and
island.xpm, the 48 x 48 icon as C source (static const char *island_xpm[])
for the program's window. Only integers and exact float sums are used, so
two runs give byte-identical files; tests/data checks that.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402
from png import png  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
XPM_SIZE = 48
DEEP_WATER = 5

# The scene lives on a square of SCENE units a side; output pixels map onto it.
SCENE = 960
MARGIN = 40          # clear border, as desktop icon sets leave
CORNER = 180         # radius of the tile's rounded corners
RIM = 18             # dark rim, so the tile stands out on light and dark panels
ISLAND_INSET = 34    # from the rim to the island picture's sides


def face_colours(tileset):
    """Mean colour of each tile's 14 x 14 top face, rounded."""
    colours = []
    for index in range(len(tileset[0]) // make_data.TILE_STRIDE):
        x0 = index * make_data.TILE_STRIDE
        total = [0, 0, 0]
        for row in tileset[0:make_data.TILE_FACE]:
            for r, g, b in row[x0:x0 + make_data.TILE_FACE]:
                total[0] += r
                total[1] += g
                total[2] += b
        n = make_data.TILE_FACE * make_data.TILE_FACE
        colours.append(tuple((t + n // 2) // n for t in total))
    return colours


def island_box(map_lines, margin=2):
    """Columns and rows holding anything but deep water, with a margin of sea."""
    cols = [x for line in map_lines for x, ch in enumerate(line) if int(ch) != DEEP_WATER]
    rows = [y for y, line in enumerate(map_lines) if any(int(ch) != DEEP_WATER for ch in line)]
    c0 = max(0, min(cols) - margin)
    c1 = min(make_data.MAP_COLS - 1, max(cols) + margin)
    r0 = max(0, min(rows) - margin)
    r1 = min(make_data.MAP_ROWS - 1, max(rows) + margin)
    return c0, r0, c1 - c0 + 1, r1 - r0 + 1


class Scene:
    """The icon as a function from a point of the SCENE square to RGBA."""

    def __init__(self, sources, size, with_props):
        palette = make_data.read_palette(os.path.join(sources["assets"], "palette.txt"))
        self.faces = face_colours(sources["tileset"])
        self.map = sources["map"]
        self.sea = self.faces[DEEP_WATER]
        self.rim = palette["V"]
        # Border and rim at least one output pixel, or the small sizes lose them.
        self.margin = max(MARGIN, SCENE // size)
        self.rim_width = max(RIM, SCENE // size)
        c0, r0, cols, rows = island_box(self.map)
        self.c0, self.r0 = c0, r0
        inner = SCENE - 2 * (self.margin + self.rim_width + ISLAND_INSET)
        # One cell is `cell` units; the island fills the width, centred in height.
        self.cell = inner / max(cols, rows)
        self.left = (SCENE - cols * self.cell) / 2
        self.top = (SCENE - rows * self.cell) / 2 - 20
        self.sprites = []
        if with_props:
            # Feet on the island's face; the tree taller and in front.
            self.sprites.append((sources["sprites"]["umbrella"], 250, 400, 12))
            self.sprites.append((sources["sprites"]["tree"], 440, 300, 15))

    def tile_alpha(self, x, y):
        """Whether (x, y) is inside the rounded tile: 0 outside, 1 rim, 2 inside."""
        lo, hi = self.margin, SCENE - self.margin
        rim = self.rim_width
        if x < lo or x >= hi or y < lo or y >= hi:
            return 0
        cx = min(max(x, lo + CORNER), hi - CORNER)
        cy = min(max(y, lo + CORNER), hi - CORNER)
        d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy)
        if d2 >= CORNER * CORNER:
            return 0
        inner = CORNER - rim
        if d2 >= inner * inner or x < lo + rim or x >= hi - rim or y < lo + rim or y >= hi - rim:
            return 1
        return 2

    def at(self, x, y):
        inside = self.tile_alpha(x, y)
        if inside == 0:
            return None
        if inside == 1:
            return self.rim
        for pixels, left, top, unit in reversed(self.sprites):
            px = int((x - left) // unit)
            py = int((y - top) // unit)
            if 0 <= py < len(pixels) and 0 <= px < len(pixels[0]):
                c = pixels[py][px]
                if c != make_data.MASK:
                    return c
        col = int((x - self.left) // self.cell) + self.c0
        row = int((y - self.top) // self.cell) + self.r0
        if 0 <= row < make_data.MAP_ROWS and 0 <= col < make_data.MAP_COLS:
            return self.faces[int(self.map[row][col])]
        return self.sea


def render(scene, size):
    """size x size RGBA rows, each pixel the mean of samples x samples points."""
    samples = max(4, 256 // size)
    step = SCENE / (size * samples)
    n = samples * samples
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            r = g = b = a = 0
            for sj in range(samples):
                y = (j * samples + sj + 0.5) * step
                for si in range(samples):
                    c = scene.at((i * samples + si + 0.5) * step, y)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(((r + a // 2) // a, (g + a // 2) // a, (b + a // 2) // a, (255 * a + n // 2) // n))
        rows.append(row)
    return rows


XPM_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+-=@:;<>,./?!^~[]{}|()_"


def xpm_source(pixels, name="island_xpm"):
    """The picture as an XPM in C: pixels under half cover are transparent, the
    rest opaque in their own colour (X window icons have no partial alpha)."""
    colours = sorted({p[:3] for row in pixels for p in row if p[3] >= 128})
    width = 1 if len(colours) < len(XPM_CHARS) else 2
    codes = {}
    for k, c in enumerate(colours):
        if width == 1:
            codes[c] = XPM_CHARS[k]
        else:
            codes[c] = XPM_CHARS[k // len(XPM_CHARS)] + XPM_CHARS[k % len(XPM_CHARS)]
    blank = " " * width
    lines = ['"%d %d %d %d"' % (len(pixels[0]), len(pixels), len(colours) + 1, width),
             '"%s c None"' % blank]
    for c in colours:
        lines.append('"%s c #%02X%02X%02X"' % ((codes[c],) + c))
    for row in pixels:
        lines.append('"' + "".join(codes[p[:3]] if p[3] >= 128 else blank for p in row) + '"')
    return ("/* XPM */\n/* The program's window icon, written by tools/art/make_icons.py. */\n"
            "static const char *%s[] = {\n" % name
            + ",\n".join(lines) + "\n};\n").encode("ascii")


def outputs(assets=make_data.ASSETS):
    """File name -> bytes, for every file make_icons writes."""
    sources = make_data.load_sources(assets)
    sources["assets"] = assets
    files = {}
    for size in SIZES:
        pixels = render(Scene(sources, size, with_props=size >= 32), size)
        files["island-%d.png" % size] = png(pixels)
        if size == XPM_SIZE:
            files["island.xpm"] = xpm_source(pixels)
    return files


def main(argv):
    parser = argparse.ArgumentParser(description="Draw the program's icons from assets/.")
    parser.add_argument("--out", default=os.path.join(make_data.ROOT, "assets", "icons"),
                        help="output folder (default: assets/icons/)")
    parser.add_argument("--assets", default=make_data.ASSETS, help="source folder (default: assets/)")
    args = parser.parse_args(argv)
    try:
        files = outputs(args.assets)
    except (make_data.SourceError, OSError) as err:
        print("make_icons: %s" % err, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(files):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(files[name])
    print("make_icons: wrote %d files to %s" % (len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
