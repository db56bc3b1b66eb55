"""Draws docs/art.png: every tile and sprite of assets/ at 4x with its name, for looking at the art.

    python3 tools/art/sheet.py [--out docs/art.png]

Tiles are drawn as a cell at one tile of height (outlined face over its wall),
sprites on the grey with their mask left out. The bytes depend only on the
sources, so the same art always gives the same file.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402
from png import png  # noqa: E402

SCALE = 4          # art pixels -> sheet pixels
TEXT_SCALE = 2     # font pixels -> sheet pixels
WIDTH = 1200       # sheet width; items wrap onto new rows
GAP = 16
BACKGROUND = (96, 96, 104)
INK = (232, 232, 224)
HEADING = (248, 200, 48)

# A 3 x 5 font: each glyph is five rows of three bits, top row first.
FONT = {
    "a": "010101111101101", "b": "110101110101110", "c": "011100100100011",
    "d": "110101101101110", "e": "111100110100111", "f": "111100110100100",
    "g": "011100101101011", "h": "101101111101101", "i": "111010010010111",
    "j": "001001001101010", "k": "101101110101101", "l": "100100100100111",
    "m": "101111111101101", "n": "110101101101101", "o": "010101101101010",
    "p": "110101110100100", "q": "010101101110011", "r": "110101110101101",
    "s": "011100010001110", "t": "111010010010010", "u": "101101101101111",
    "v": "101101101101010", "w": "101101111111101", "x": "101101010101101",
    "y": "101101010010010", "z": "111001010100111", "0": "111101101101111",
    "1": "010110010010111", "2": "110001010100111", "3": "110001010001110",
    "4": "101101111001001", "5": "111100110001110", "6": "011100111101111",
    "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    " ": "000000000000000", "-": "000000111000000",
}
GLYPH_W, GLYPH_H = 3, 5


def text_size(text):
    return (len(text) * (GLYPH_W + 1) - 1) * TEXT_SCALE, GLYPH_H * TEXT_SCALE


def draw_text(img, x0, y0, text, colour):
    for n, ch in enumerate(text.lower()):
        bits = FONT.get(ch, FONT[" "])
        for gy in range(GLYPH_H):
            for gx in range(GLYPH_W):
                if bits[gy * GLYPH_W + gx] == "1":
                    for dy in range(TEXT_SCALE):
                        for dx in range(TEXT_SCALE):
                            img[y0 + gy * TEXT_SCALE + dy][x0 + (n * (GLYPH_W + 1) + gx) * TEXT_SCALE + dx] = colour


def tile_cell(tileset, index):
    """The tile as the show draws a cell one face high: a 16 x 16 outlined face over its wall."""
    x0 = index * make_data.TILE_STRIDE
    face = make_data.TILE_FACE
    edge = tileset[0][x0 + face]
    cell = [[make_data.MASK] * (face + 2) for _ in range(2 * face + 2)]
    for y in range(face + 2):
        cell[y][0] = cell[y][face + 1] = edge
    for x in range(face + 2):
        cell[0][x] = cell[face + 1][x] = edge
    for y in range(face):
        for x in range(face):
            cell[1 + y][1 + x] = tileset[y][x0 + x]
    for y in range(face):
        cell[face + 2 + y][0] = cell[face + 2 + y][face + 1] = edge
        for x in range(face):
            cell[face + 2 + y][1 + x] = tileset[face + y][x0 + x]
    return cell


def tile_names(assets):
    names = {}
    for section in make_data.read_sections(os.path.join(assets, "tiles", "tileset.txt")):
        names[int(section["name"].split()[0])] = section["name"]
    return names


def groups(sources, assets):
    """(heading, [(name, picture)]) in a fixed order: tiles, then each sprite file."""
    tileset = sources["tileset"]
    names = tile_names(assets)
    count = len(tileset[0]) // make_data.TILE_STRIDE
    out = [("tiles", [(names[i], tile_cell(tileset, i)) for i in range(count)])]
    folder = os.path.join(assets, "sprites")
    for file_name in sorted(os.listdir(folder)):
        if file_name.endswith(".txt"):
            keys = [s["name"] for s in make_data.read_sections(os.path.join(folder, file_name))]
            out.append((file_name[:-4], [(k, sources["sprites"][k]) for k in keys]))
    return out


def layout(group_list):
    """Places every item; returns (height, [(kind, x, y, payload)])."""
    placed = []
    y = GAP
    for heading, items in group_list:
        placed.append(("text", GAP, y, (heading, HEADING)))
        y += text_size(heading)[1] + GAP // 2
        x = GAP
        row_h = 0
        for name, pic in items:
            w = max(len(pic[0]) * SCALE, text_size(name)[0])
            h = len(pic) * SCALE + GAP // 2 + text_size(name)[1]
            if x + w > WIDTH - GAP and x > GAP:
                x = GAP
                y += row_h + GAP
                row_h = 0
            placed.append(("picture", x, y, pic))
            placed.append(("text", x, y + len(pic) * SCALE + GAP // 2, (name, INK)))
            x += w + GAP
            row_h = max(row_h, h)
        y += row_h + GAP
    return y, placed


def sheet(sources, assets=make_data.ASSETS):
    height, placed = layout(groups(sources, assets))
    img = [[BACKGROUND] * WIDTH for _ in range(height)]
    for kind, x, y, payload in placed:
        if kind == "text":
            draw_text(img, x, y, payload[0], payload[1])
            continue
        for j, row in enumerate(payload):
            for i, colour in enumerate(row):
                if colour == make_data.MASK:
                    continue
                for dy in range(SCALE):
                    line = img[y + j * SCALE + dy]
                    for dx in range(SCALE):
                        line[x + i * SCALE + dx] = colour
    return img


def main(argv):
    parser = argparse.ArgumentParser(description="Draw the sheet of every tile and sprite.")
    parser.add_argument("--out", default=os.path.join(make_data.ROOT, "docs", "art.png"))
    args = parser.parse_args(argv)
    try:
        sources = make_data.load_sources()
    except make_data.SourceError as error:
        print("sheet: %s" % error, file=sys.stderr)
        return 1
    data = png(sheet(sources))
    with open(args.out, "wb") as f:
        f.write(data)
    print("sheet: wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
