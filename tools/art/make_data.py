#!/usr/bin/env python3
"""Writes the show's data files from the editable sources in assets/.

    python3 tools/art/make_data.py [--out DIR] [--assets DIR]

Sources:
  assets/terrain/map.txt, height.txt  72 lines of 100 characters each
  assets/palette.txt                  one pixel character -> RGB colour
  assets/tiles/tileset.txt            one section per tile: top face, wall
  assets/sprites/*.txt                one section per sprite file

Output (default data/): map.dat, height.dat, tileset.bmp and the 29 sprite
BMPs. The output depends on nothing but the sources, so two runs give
byte-identical files; the regeneration test relies on that.
"""
import argparse
import os
import struct
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

MAP_COLS = 100
MAP_ROWS = 72
TILE_STRIDE = 15
TILE_FACE = 14
MASK = (255, 0, 255)
MASK_CHAR = "."

# Every sprite file the program loads; make_data refuses to finish without one.
SPRITE_NAMES = [
    "islander", "islwalk1", "islwalk2", "islwalk3", "islwalk4",
    "isldnce1", "isldnce2", "isldnce3", "isldnce4",
    "surfie", "srfdnce1", "srfdnce2", "srfdnce3", "srfdnce4", "srfsleep",
    "suit", "suitm1", "suitd1", "suitd2", "suitd3", "suitd4",
    "tree", "umbrella", "cfire01", "cfire02", "cfire03", "cfire04",
    "hut", "office",
]


class SourceError(Exception):
    pass


def read_lines(path):
    with open(path, "r", encoding="ascii") as f:
        return f.read().split("\n")


def read_grid(path, allowed):
    """A terrain grid: exactly MAP_ROWS lines of MAP_COLS characters."""
    lines = [l.rstrip("\r") for l in read_lines(path)]
    while lines and lines[-1] == "":
        lines.pop()
    if len(lines) != MAP_ROWS:
        raise SourceError("%s: %d lines, want %d" % (path, len(lines), MAP_ROWS))
    for row, line in enumerate(lines):
        if len(line) != MAP_COLS:
            raise SourceError("%s:%d: %d characters, want %d" % (path, row + 1, len(line), MAP_COLS))
        for col, ch in enumerate(line):
            if ch not in allowed:
                raise SourceError("%s:%d:%d: unexpected %r" % (path, row + 1, col + 1, ch))
    return lines


def read_palette(path):
    """Lines 'C R G B [note]'; '#' starts a comment. '.' is always the mask."""
    palette = {MASK_CHAR: MASK}
    for number, line in enumerate(read_lines(path), 1):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        parts = text.split()
        if len(parts) < 4 or len(parts[0]) != 1:
            raise SourceError("%s:%d: want 'C R G B'" % (path, number))
        ch = parts[0]
        if ch in palette:
            raise SourceError("%s:%d: %r defined twice" % (path, number, ch))
        rgb = tuple(int(v) for v in parts[1:4])
        if any(v < 0 or v > 255 for v in rgb):
            raise SourceError("%s:%d: colour out of range" % (path, number))
        if rgb[0] % 8 or rgb[1] % 4 or rgb[2] % 8:
            # The show runs in 5-6-5 colour: anything between those steps
            # would be silently rounded, and the previews would lie.
            raise SourceError("%s:%d: colour not exact in 16-bit (red/blue steps of 8, green of 4)" % (path, number))
        if rgb == MASK:
            raise SourceError("%s:%d: only '.' may be the mask colour" % (path, number))
        palette[ch] = rgb
    return palette


def read_sections(path):
    """Sections start with '[name]'; the rows after it up to the next header or
    blank line are the picture. Lines starting with '#' are comments."""
    sections = []
    current = None
    for number, line in enumerate(read_lines(path), 1):
        line = line.rstrip("\r")
        if line.startswith("#"):
            continue
        if line.startswith("["):
            end = line.find("]")
            if end < 0:
                raise SourceError("%s:%d: unclosed section header" % (path, number))
            current = {"name": line[1:end], "extra": line[end + 1:].split(), "rows": [], "line": number}
            sections.append(current)
            continue
        if line.strip() == "":
            current = None if current is None or current["rows"] else current
            continue
        if current is None:
            raise SourceError("%s:%d: picture row outside a section" % (path, number))
        current["rows"].append((number, line.rstrip()))
    return sections


def picture(path, section, palette):
    """Section rows -> list of rows of RGB tuples; all rows the same width."""
    rows = section["rows"]
    if not rows:
        raise SourceError("%s:%d: [%s] is empty" % (path, section["line"], section["name"]))
    width = len(rows[0][1])
    out = []
    for number, text in rows:
        if len(text) != width:
            raise SourceError("%s:%d: row is %d wide, want %d" % (path, number, len(text), width))
        row = []
        for ch in text:
            if ch not in palette:
                raise SourceError("%s:%d: %r is not in the palette" % (path, number, ch))
            row.append(palette[ch])
        out.append(row)
    return out


def bmp24(pixels):
    """Uncompressed 24-bit BMP, bottom-up rows padded to 4 bytes."""
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        for r, g, b in row:
            body += bytes((b, g, r))
        body += b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def build_tileset(palette, assets):
    """Sections '[N name] edge=C' with 28 rows of 14: the top face, then the wall."""
    path = os.path.join(assets, "tiles", "tileset.txt")
    tiles = {}
    for section in read_sections(path):
        try:
            index = int(section["name"].split()[0])
        except ValueError:
            raise SourceError("%s:%d: tile header must start with its number" % (path, section["line"]))
        edge = None
        for word in section["extra"]:
            if word.startswith("edge="):
                edge = word[5:]
        if edge is None or edge not in palette or edge == MASK_CHAR:
            raise SourceError("%s:%d: tile %d needs edge=C with a palette colour" % (path, section["line"], index))
        pix = picture(path, section, palette)
        if len(pix) != 2 * TILE_FACE or len(pix[0]) != TILE_FACE:
            raise SourceError("%s:%d: tile %d must be 14 wide and 28 high" % (path, section["line"], index))
        if index in tiles:
            raise SourceError("%s:%d: tile %d defined twice" % (path, section["line"], index))
        tiles[index] = (pix, palette[edge])
    count = len(tiles)
    if sorted(tiles) != list(range(count)):
        raise SourceError("%s: tiles must be numbered 0..%d without gaps" % (path, count - 1))
    strip = [[MASK] * (TILE_STRIDE * count) for _ in range(2 * TILE_FACE)]
    for index in range(count):
        pix, edge = tiles[index]
        for y in range(2 * TILE_FACE):
            for x in range(TILE_FACE):
                strip[y][TILE_STRIDE * index + x] = pix[y][x]
            # Only the top pixel of the spare column is read (the edge colour);
            # the rest repeat it so the strip reads as a tile sheet when opened.
            strip[y][TILE_STRIDE * index + TILE_FACE] = edge
    return strip


def build_sprites(palette, assets):
    folder = os.path.join(assets, "sprites")
    sprites = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        path = os.path.join(folder, name)
        for section in read_sections(path):
            key = section["name"]
            if key not in SPRITE_NAMES:
                raise SourceError("%s:%d: [%s] is not a sprite the show loads" % (path, section["line"], key))
            if key in sprites:
                raise SourceError("%s:%d: [%s] defined twice" % (path, section["line"], key))
            pix = picture(path, section, palette)
            if not any(p == MASK for row in pix for p in row):
                raise SourceError("%s:%d: [%s] has no mask pixel" % (path, section["line"], key))
            sprites[key] = pix
    missing = [n for n in SPRITE_NAMES if n not in sprites]
    if missing:
        raise SourceError("sprites missing: " + ", ".join(missing))
    return sprites


def load_sources(assets=ASSETS):
    """Everything make_data writes, as Python values (also used by the preview)."""
    palette = read_palette(os.path.join(assets, "palette.txt"))
    tileset = build_tileset(palette, assets)
    tile_count = len(tileset[0]) // TILE_STRIDE
    types = "".join(str(d) for d in range(min(tile_count, 10)))
    map_lines = read_grid(os.path.join(assets, "terrain", "map.txt"), types)
    height_lines = read_grid(os.path.join(assets, "terrain", "height.txt"), "0123456789-")
    sprites = build_sprites(palette, assets)
    return {
        "map": map_lines,
        "height": height_lines,
        "tileset": tileset,
        "sprites": sprites,
    }


def outputs(sources):
    """File name -> bytes, for every file make_data writes."""
    files = {
        "map.dat": "".join(sources["map"]).encode("ascii"),
        "height.dat": "".join(sources["height"]).encode("ascii"),
        "tileset.bmp": bmp24(sources["tileset"]),
    }
    for name, pix in sources["sprites"].items():
        files[name + ".bmp"] = bmp24(pix)
    return files


def main(argv):
    parser = argparse.ArgumentParser(description="Write the show's data files from assets/.")
    parser.add_argument("--out", default=os.path.join(ROOT, "data"), help="output folder (default: data/)")
    parser.add_argument("--assets", default=ASSETS, help="source folder (default: assets/)")
    args = parser.parse_args(argv)
    try:
        files = outputs(load_sources(args.assets))
    except (SourceError, OSError) as err:
        print("make_data: %s" % err, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for name in sorted(files):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(files[name])
    print("make_data: wrote %d files to %s" % (len(files), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
