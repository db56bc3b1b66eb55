#!/usr/bin/env python3
"""Fails when assets/icons/ is not what tools/art/make_icons.py draws.

    icons_test.py TOOL ICON_DIR

Runs the tool twice into fresh folders: both runs must agree byte for byte.
Every file must be in ICON_DIR with the same content: the same bytes, or for
a PNG the same header and pixels (another zlib may pack them differently).
Each PNG must be a square RGBA picture of the size in its name, and the XPM a
48 x 48 picture declared as the array the program includes.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)


def run_tool(tool, out):
    result = subprocess.run([sys.executable, tool, "--out", out], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("icons_test: %s failed:\n%s%s" % (tool, result.stdout, result.stderr))
    return sorted(os.listdir(out))


def png_content(data):
    """(IHDR fields, raw scanlines), or None when data is not a PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, header, idat = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    try:
        return header, zlib.decompress(idat)
    except zlib.error:
        return None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check_shape(name, data):
    match = re.fullmatch(r"island-(\d+)\.png", name)
    if match:
        content = png_content(data)
        size = int(match.group(1))
        if content is None or content[0] is None:
            return "not a readable PNG"
        if content[0][:4] != (size, size, 8, 6):
            return "header %s, want %d x %d, 8-bit RGBA" % (content[0][:4], size, size)
        if len(content[1]) != size * (1 + 4 * size):
            return "pixel data of the wrong length"
        return None
    if name == "island.xpm":
        text = data.decode("ascii")
        if "static const char *island_xpm[] = {" not in text:
            return "does not declare island_xpm"
        if not re.search(r'^"48 48 \d+ [12]",$', text, re.M):
            return "is not 48 x 48"
        return None
    return "is not a file the program uses"


def main(tool, icon_dir):
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        names = run_tool(tool, first)
        want = ["island-%d.png" % n for n in SIZES] + ["island.xpm"]
        problems = []
        if sorted(want) != names:
            problems.append(("(tool)", "wrote %s, want %s" % (names, sorted(want))))
        if run_tool(tool, second) != names:
            problems.append(("(tool)", "two runs wrote different file lists"))
        for name in names:
            made = read(os.path.join(first, name))
            if made != read(os.path.join(second, name)):
                problems.append((name, "differs between two runs of the tool"))
            fault = check_shape(name, made)
            if fault:
                problems.append((name, fault))
            shipped = os.path.join(icon_dir, name)
            if not os.path.exists(shipped):
                problems.append((name, "made by the tool but missing from %s" % icon_dir))
                continue
            kept = read(shipped)
            same = kept == made or (name.endswith(".png") and png_content(kept) is not None
                                    and png_content(kept) == png_content(made))
            if not same:
                problems.append((name, "differs from what the tool draws; run tools/art/make_icons.py"))
    for name, line in problems:
        print("%s: %s" % (name, line))
    failed = {name for name, _ in problems}
    print("%d passed, %d failed" % (len(names) - len(failed & set(names)), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
