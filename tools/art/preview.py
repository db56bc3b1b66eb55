"""Renders camera views of the island from assets/ through the show's own renderer.

    python3 tools/art/preview.py [--out docs] [--scale 2] [--view COL ROW ...]
                                 [--offices STAGE] [--sheet] [--overview]
                                 [--tool PATH]

The sources are written as data files into a scratch folder and drawn there by
the headless tool render_view (tools/headless), which loads them with the
program's loaders and draws them with its renderer, camera path and cast. Build
it first (cmake --build build --target render_view); --tool or the environment
variable ISLAND_RENDER_VIEW names another build of it.

With no --view it renders every view of the camera path. --offices draws the
building sites as they look when the offices go up: 'low' (just started) or
'high' (finished). --sheet also writes sheet.png, every tile and sprite
enlarged, for checking the art itself; --overview writes island.png, the whole
map at full size.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_data  # noqa: E402
from png import enlarged, png  # noqa: E402

DEFAULT_TOOL = os.path.join(make_data.ROOT, "build", "tools", "headless", "render_view")
OFFICE_STAGES = {"low": "building", "high": "built"}


def read_bmp(path):
    """Rows of (r, g, b) from the uncompressed 24-bit BMP that render_view writes."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    stride = (3 * width + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        at = offset + stride * (abs(height) - 1 - y if height > 0 else y)
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return rows


class Renderer:
    """render_view run in a folder holding the data files made from the sources."""

    def __init__(self, tool, folder, offices):
        self.tool = tool
        self.folder = folder
        self.stage = [OFFICE_STAGES[offices]] if offices else []

    def run(self, *args):
        result = subprocess.run([self.tool] + list(args), cwd=self.folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            raise RuntimeError("render_view failed: %s" % result.stderr.strip())
        return result.stdout

    def camera_path(self):
        return [tuple(int(n) for n in line.split()) for line in self.run("--path").splitlines()]

    def picture(self, *where):
        out = os.path.join(self.folder, "picture.bmp")
        self.run(out, *[str(w) for w in where], "cast", *self.stage)
        return read_bmp(out)


def tile_parts(tileset):
    tiles = []
    for i in range(len(tileset[0]) // make_data.TILE_STRIDE):
        x0 = i * make_data.TILE_STRIDE
        top = [row[x0:x0 + 14] for row in tileset[0:14]]
        wall = [row[x0:x0 + 14] for row in tileset[14:28]]
        tiles.append((top, wall, tileset[0][x0 + 14]))
    return tiles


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
    parser.add_argument("--tool", default=os.environ.get("ISLAND_RENDER_VIEW", DEFAULT_TOOL),
                        help="the render_view program (default: build/tools/headless/render_view)")
    args = parser.parse_args(argv)
    if not os.access(args.tool, os.X_OK):
        print("preview: %s is not built; cmake --build build --target render_view" % args.tool, file=sys.stderr)
        return 1
    sources = make_data.load_sources()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="island-preview-") as folder:
        for name, content in make_data.outputs(sources).items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        renderer = Renderer(os.path.abspath(args.tool), folder, args.offices)
        path = renderer.camera_path()
        views = [tuple(v) for v in args.view] if args.view else path
        for number, (sx, sy) in enumerate(views):
            index = path.index((sx, sy)) if (sx, sy) in path else number
            name = "view-%02d-%d-%d%s.png" % (index, sx, sy, "-" + args.offices if args.offices else "")
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(png(enlarged(renderer.picture(sx, sy), args.scale)))
            print("preview: %s" % name)
        if args.overview:
            with open(os.path.join(args.out, "island.png"), "wb") as f:
                f.write(png(renderer.picture("map")))
    if args.sheet:
        with open(os.path.join(args.out, "sheet.png"), "wb") as f:
            f.write(png(enlarged(sheet(sources, tile_parts(sources["tileset"])), max(args.scale, 4))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
