"""The art tools: make_data must refuse broken sources with a message that points at
the mistake, and write BMP files the way the format lays them out."""
import os
import shutil
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))
import make_data  # noqa: E402


def replace_line(path, old, new):
    with open(path) as f:
        lines = f.read().split("\n")
    index = lines.index(old)
    lines[index] = new
    with open(path, "w") as f:
        f.write("\n".join(lines))


def drop_section(path, name):
    """Removes '[name...]' and its picture rows."""
    with open(path) as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("[" + name))
    end = start + 1
    while end < len(lines) and lines[end] and not lines[end].startswith("["):
        end += 1
    with open(path, "w") as f:
        f.write("\n".join(lines[:start] + lines[end:]))


def append(path, text):
    with open(path, "a") as f:
        f.write(text)


def first_row_of(path, name):
    with open(path) as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("[" + name))
    return lines[start + 1]


class BrokenSources(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.assets = os.path.join(self.tmp, "assets")
        self.fresh_copy()

    def fresh_copy(self):
        if os.path.exists(self.assets):
            shutil.rmtree(self.assets)
        shutil.copytree(make_data.ASSETS, self.assets, ignore=shutil.ignore_patterns("music"))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def path(self, *parts):
        return os.path.join(self.assets, *parts)

    def test_unchanged_copy_loads(self):
        sources = make_data.load_sources(self.assets)
        self.assertEqual(len(sources["map"]), make_data.MAP_ROWS)
        self.assertEqual(sorted(sources["sprites"]), sorted(make_data.SPRITE_NAMES))

    def test_each_mistake_is_reported(self):
        map_txt = self.path("terrain", "map.txt")
        height_txt = self.path("terrain", "height.txt")
        palette = self.path("palette.txt")
        people = self.path("sprites", "islander.txt")
        tiles = self.path("tiles", "tileset.txt")
        with open(map_txt) as f:
            map_row0 = f.readline().rstrip("\n")
        with open(height_txt) as f:
            height_row0 = f.readline().rstrip("\n")
        islander_row0 = first_row_of(people, "islander]")
        cases = [
            ("short map row", lambda: replace_line(map_txt, map_row0, map_row0[:-1]), "99 characters"),
            ("height digit out of set", lambda: replace_line(height_txt, height_row0, "x" + height_row0[1:]),
             "unexpected 'x'"),
            ("map type without a tile", lambda: drop_section(tiles, "9 "), "unexpected '9'"),
            ("colour lost in 16-bit", lambda: replace_line(palette, "k  40  24  32   outline, near black plum",
                                                           "k  41  24  32"), "not exact in 16-bit"),
            ("mask redefined", lambda: append(palette, "\n. 1 2 3\n"), "'.' defined twice"),
            ("missing sprite", lambda: drop_section(self.path("sprites", "buildings.txt"), "office]"),
             "sprites missing: office"),
            ("ragged sprite row", lambda: replace_line(people, islander_row0, islander_row0 + "."),
             "row is 16 wide, want 17"),
            ("unknown pixel", lambda: replace_line(people, islander_row0, "?" + islander_row0[1:]),
             "'?' is not in the palette"),
            ("unknown sprite name", lambda: append(people, "\n[islandr]\n.k\n"),
             "not a sprite the show loads"),
            ("sprite without mask", lambda: (drop_section(self.path("sprites", "buildings.txt"), "office]"),
                                             append(people, "\n[office]\nkk\n")), "has no mask pixel"),
        ]
        for label, breakage, message in cases:
            with self.subTest(label):
                self.fresh_copy()
                breakage()
                with self.assertRaises(make_data.SourceError) as caught:
                    make_data.load_sources(self.assets)
                self.assertIn(message, str(caught.exception))


class Bitmap(unittest.TestCase):
    def test_rows_are_bottom_up_padded_and_bgr(self):
        red, blue = (255, 0, 0), (0, 0, 255)
        data = make_data.bmp24([[red, red, red], [blue, blue, blue]])
        magic, size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
        header, width, height, planes, bits, compression = struct.unpack("<IiiHHI", data[14:34])
        self.assertEqual((magic, offset, header), (b"BM", 54, 40))
        self.assertEqual((width, height, planes, bits, compression), (3, 2, 1, 24, 0))
        self.assertEqual(size, len(data))
        # 3 pixels of 3 bytes pad to 12 bytes a row; the first stored row is the bottom one.
        self.assertEqual(len(data), 54 + 2 * 12)
        self.assertEqual(data[54:66], bytes((255, 0, 0)) * 3 + b"\0\0\0")
        self.assertEqual(data[66:78], bytes((0, 0, 255)) * 3 + b"\0\0\0")


class Preview(unittest.TestCase):
    """The preview draws the same sources through the program's renderer; a view
    must come out as a PNG of the show's 320 x 240 picture at the asked scale."""

    def test_view_is_a_png_of_the_picture_size(self):
        import preview  # noqa: E402 (beside make_data)
        with tempfile.TemporaryDirectory() as out:
            self.assertEqual(preview.main(["--out", out, "--scale", "2", "--view", "44", "41"]), 0)
            with open(os.path.join(out, "view-00-44-41.png"), "rb") as f:
                data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        self.assertEqual((width, height), (640, 480))


if __name__ == "__main__":
    unittest.main()
