#!/usr/bin/env bash
# contents_test.sh -- the package's name, control fields and files: the program, every data
# file as it is in data/, the manual page, desktop entry, metadata, icons, licence and changelog.
# Usage: contents_test.sh DEB_DIR VERSION SOURCE_DIR
set -u
dir=$1 version=$2 src=$3
work=$(mktemp -d /tmp/island-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb="$dir/island_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $dir: $(ls "$dir"/*.deb 2>/dev/null)"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = island ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
# Worked out from the program's own links, not written by hand.
for lib in liballegro4 libsdl2-mixer libc6 libstdc++6; do
  grep -q "\\b$lib" <<<"$(field Depends)" || fail "Depends lacks $lib: '$(field Depends)'"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"

dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack $deb"
root=$work/root/usr
for file in "$src"/data/*; do
  cmp -s "$file" "$root/share/games/island/$(basename "$file")" || fail "data file $(basename "$file") differs or is missing"
done
[ "$(ls "$root/share/games/island" | wc -l)" -eq "$(ls "$src/data" | wc -l)" ] || fail "extra files in the data folder"
for size in 16 24 32 48 64 128 256; do
  cmp -s "$src/assets/icons/island-$size.png" "$root/share/icons/hicolor/${size}x$size/apps/island.png" ||
    fail "icon $size differs or is missing"
done
[ -x "$root/games/island" ] || fail "no program in /usr/games"
! readelf -d "$root/games/island" | grep -Eq 'RPATH|RUNPATH' || fail "the program carries a run path"
for file in share/man/man6/island.6.gz share/applications/island.desktop \
            share/metainfo/org.example.island.metainfo.xml share/doc/island/copyright; do
  [ -s "$root/$file" ] || fail "no /usr/$file"
done
grep -q '^Exec=.*\bisland\b' "$root/share/applications/island.desktop" || fail "the desktop entry does not start island"
logged=$(dpkg-parsechangelog -l "$root/share/doc/island/changelog.gz" -S Version 2>&1) ||
  fail "the changelog does not parse: $logged"
[ "$logged" = "$version" ] || fail "the changelog's last version is $logged, the project's $version"
echo "ok: $(basename "$deb"): fields, $(dpkg-deb -c "$deb" | grep -vc '/$') files, changelog $logged"
