#!/usr/bin/env python3
"""match_view.py -- which reference view a screenshot shows.

Usage: match_view.py SHOT REF1 [REF2 ...]
Prints one line per reference, "NAME SHARE", the share of pixels (0..1) that
agree within a small tolerance, best first.
Usage: match_view.py --where-differ SHOT REF_A REF_B
Looks only at the pixels where A and B disagree and prints "A_SHARE B_SHARE":
how many of them the screenshot shares with each. Pictures are read through
ImageMagick's convert as binary PPM, so any format it knows will do.
"""
import subprocess
import sys

TOLERANCE = 12  # per channel: 16-bit colours widen to 24 bits slightly differently


def read_ppm(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"],
                          check=True, capture_output=True).stdout
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + 3 * width * height]


def close(pa, pb, i):
    return (abs(pa[i] - pb[i]) <= TOLERANCE and abs(pa[i + 1] - pb[i + 1]) <= TOLERANCE
            and abs(pa[i + 2] - pb[i + 2]) <= TOLERANCE)


def where_differ(shot, a, b):
    counts = [0, 0, 0]
    for i in range(0, len(a[2]), 3):
        if close(a[2], b[2], i):
            continue
        counts[0] += 1
        counts[1] += close(shot[2], a[2], i)
        counts[2] += close(shot[2], b[2], i)
    total = max(counts[0], 1)
    return counts[1] / total, counts[2] / total


def share(a, b):
    if a[0] != b[0] or a[1] != b[1]:
        return 0.0
    pa, pb = a[2], b[2]
    agree = 0
    for i in range(0, len(pa), 3):
        agree += close(pa, pb, i)
    return agree / (a[0] * a[1])


def main():
    if sys.argv[1] == "--where-differ":
        a_share, b_share = where_differ(*(read_ppm(p) for p in sys.argv[2:5]))
        print(f"{a_share:.3f} {b_share:.3f}")
        return
    shot = read_ppm(sys.argv[1])
    scores = [(share(shot, read_ppm(ref)), ref) for ref in sys.argv[2:]]
    for score, ref in sorted(scores, reverse=True):
        print(f"{ref} {score:.3f}")


if __name__ == "__main__":
    main()
