#!/usr/bin/env python3
"""Fails when data/ is not exactly what the art tool makes from assets/.

    regenerate_test.py TOOL DATA_DIR

Runs the tool twice into fresh folders: both runs must agree byte for byte
(the tool must be deterministic), and every file they write must be in
DATA_DIR with the same bytes (someone edited assets/ without regenerating,
or edited a generated file by hand).
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def run_tool(tool, out):
    result = subprocess.run([sys.executable, tool, "--out", out], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("regenerate_test: %s failed:\n%s%s" % (tool, result.stdout, result.stderr))
    return sorted(os.listdir(out))


def main(tool, data_dir):
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        names = run_tool(tool, first)
        if run_tool(tool, second) != names:
            sys.exit("regenerate_test: two runs wrote different file lists")
        problems = []
        failed = set()
        for name in names:
            if not filecmp.cmp(os.path.join(first, name), os.path.join(second, name), shallow=False):
                problems.append((name, "differs between two runs of the tool"))
            shipped = os.path.join(data_dir, name)
            if not os.path.exists(shipped):
                problems.append((name, "made by the tool but missing from %s" % data_dir))
            elif not filecmp.cmp(os.path.join(first, name), shipped, shallow=False):
                problems.append((name, "differs from what the tool makes; run tools/art/make_data.py"))
    for name, line in problems:
        failed.add(name)
        print("%s: %s" % (name, line))
    print("%d passed, %d failed" % (len(names) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
