#!/usr/bin/env bash
# lintian_test.sh -- lintian on the package: no errors; every tag it gives, warnings included, is shown.
# Usage: lintian_test.sh DEB_DIR
set -u
deb=$(ls "$1"/island_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package in $1" >&2; exit 1; }
report=$(lintian --display-info --pedantic "$deb" 2>&1)
status=$?
echo "$report"
tags=$(grep -E '^[EWIPX]: ' <<<"$report")
if grep -Eq '^E: ' <<<"$tags"; then
  echo "FAIL: lintian finds errors" >&2
  exit 1
fi
# Status 2 is lintian itself failing; 1 would mean an error tag, caught above.
[ "$status" -ne 2 ] || { echo "FAIL: lintian did not run (status $status)" >&2; exit 1; }
echo "ok: lintian, no errors, $(grep -c '^W: ' <<<"$tags") warning(s), $(grep -c . <<<"$tags") tag(s) in all"
