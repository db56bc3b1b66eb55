#!/bin/sh
# debian_changelog.sh -- writes CHANGELOG.md in the Debian changelog format that a package carries.
# Usage: debian_changelog.sh CHANGELOG.md > changelog
# Each "## VERSION -- YYYY-MM-DD" heading becomes an entry, each "- " item a "  * " line.
set -eu
awk -v who="island developers <island@example.org>" '
  function close_entry() {
    if (version == "") return
    if (!items) print "  * Release " version "."
    cmd = "LC_ALL=C date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    print ""
    print " -- " who "  " stamp
    version = ""
  }
  /^## [0-9]/ {
    close_entry()
    if (printed) print ""
    version = $2; date = $4; items = 0; printed = 1
    print "island (" version ") unstable; urgency=medium"
    print ""
    next
  }
  version != "" && /^- / { sub(/^- /, ""); print "  * " $0; items = 1; item = 1; next }
  version != "" && item && /^  +[^ ]/ { sub(/^ +/, ""); print "    " $0; next }
  { item = 0 }
  END { close_entry() }
' "$1"
