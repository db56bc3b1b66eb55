#!/usr/bin/env python3
"""Fails when docs/preview.webp is not what tools/preview.sh makes, or is not a looping
animation of 8 to 12 s at 640 x 480 under 3 MB.

    preview_test.py TOP SHOW_FRAMES

Runs the tool into a fresh folder with the given show_frames; the result must be the
committed file byte for byte (lossless frames of a seeded headless run: any difference
is a changed show, changed data or a changed encoder, and the file must be made again).
"""
import os
import struct
import subprocess
import sys
import tempfile


def chunks(data, start, end):
    """(fourcc, payload) of each RIFF chunk between two offsets."""
    at = start
    while at + 8 <= end:
        fourcc, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        yield fourcc, data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)


def describe(data):
    """Canvas size, loop count, frame count and total duration in ms of an animated WebP."""
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        sys.exit("preview_test: not a WebP file")
    width = height = loops = None
    frames = duration = 0
    for fourcc, payload in chunks(data, 12, len(data)):
        if fourcc == b"VP8X":
            width = 1 + int.from_bytes(payload[4:7], "little")
            height = 1 + int.from_bytes(payload[7:10], "little")
        elif fourcc == b"ANIM":
            loops = struct.unpack("<H", payload[4:6])[0]
        elif fourcc == b"ANMF":
            frames += 1
            duration += int.from_bytes(payload[12:15], "little")
    return width, height, loops, frames, duration


def main(top, show_frames):
    committed = os.path.join(top, "docs", "preview.webp")
    with tempfile.TemporaryDirectory() as work:
        made = os.path.join(work, "preview.webp")
        env = dict(os.environ, ISLAND_SHOW_FRAMES=show_frames)
        result = subprocess.run(["bash", os.path.join(top, "tools", "preview.sh"), made],
                                env=env, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit("preview_test: tools/preview.sh failed:\n" + result.stderr)
        with open(made, "rb") as f:
            fresh = f.read()
    with open(committed, "rb") as f:
        shipped = f.read()
    problems = []
    width, height, loops, frames, duration = describe(shipped)
    print(f"docs/preview.webp: {len(shipped)} bytes, {width} x {height}, {frames} frames, "
          f"{duration} ms, loop count {loops}")
    if (width, height) != (640, 480):
        problems.append(f"{width} x {height}, not 640 x 480")
    if loops != 0:
        problems.append(f"loop count {loops}, not 0 (for ever)")
    if frames < 2 or not 8000 <= duration <= 12000:
        problems.append(f"{frames} frames lasting {duration} ms, not an animation of 8 to 12 s")
    if len(shipped) >= 3 * 1024 * 1024:
        problems.append(f"{len(shipped)} bytes, not under 3 MB")
    if fresh != shipped:
        problems.append("not what tools/preview.sh makes now (run it and commit docs/preview.webp)")
    for problem in problems:
        print("preview_test: docs/preview.webp: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: preview_test.py TOP SHOW_FRAMES")
    sys.exit(main(sys.argv[1], sys.argv[2]))
