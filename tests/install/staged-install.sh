#!/usr/bin/env bash
# `cmake --install` into a staging folder (DESTDIR) puts every file where the desktop looks for
# it, and the program run from there plays headless on the assets it installed.
#   staged-install.sh BUILD CMAKE APP_ID ICON_SIZE...
set -euo pipefail
build=$1 cmake=$2 id=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "staged install: $*" >&2; exit 1; }

DESTDIR=$work/stage "$cmake" --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$work/stage$prefix
for f in bin/greasepaint share/greasepaint/scenes/build.json share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
  [[ -f $root/$f ]] || fail "no $prefix/$f"
done
[[ -x $root/bin/greasepaint ]] || fail "$prefix/bin/greasepaint is not executable"
# Each PNG is as large as its folder says: width and height are bytes 16..23 of the file.
for size in "$@"; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ $w == "$size" && $h == "$size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
done

env -u GREASEPAINT_ASSETS HOME="$work/home" "$root/bin/greasepaint" --headless --frames 30 \
  --data-dir "$work/data" 2>"$work/err" || fail "the installed program failed: $(cat "$work/err")"
grep -qF "assets from '$root/share/greasepaint'" "$work/data/greasepaint.log" ||
  fail "the installed program did not take the installed assets: $(head -1 "$work/data/greasepaint.log")"
