#!/usr/bin/env bash
# `cpack` makes a .deb that holds the game, its assets and its desktop files under /usr, names
# the libraries it needs, and whose program plays headless once unpacked.
#   deb.sh BUILD CPACK APP_ID VERSION
set -euo pipefail
build=$1 cpack=$2 id=$3 version=$4
for tool in dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "no $tool (Debian: dpkg-dev)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "deb: $*" >&2; exit 1; }

# The package holds what the build made, as it is: cpack must not build first. Its build step
# under the Makefile generator ("preinstall") relinks the program and bakes the navigation
# meshes again in a stale tree while other tests run them (they fail with "Permission denied").
# For a Ninja project cpack has no such step and installs from cmake_install.cmake just the same.
printf 'include("%s/CPackConfig.cmake")\nset(CPACK_CMAKE_GENERATOR Ninja)\n' "$build" \
  >"$work/CPackConfig.cmake"
"$cpack" --config "$work/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
for f in ./usr/bin/greasepaint ./usr/share/greasepaint/scenes/build.json \
         ./usr/share/greasepaint/materials.json ./usr/share/applications/$id.desktop \
         ./usr/share/metainfo/$id.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$id.svg \
         ./usr/share/icons/hicolor/256x256/apps/$id.png; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
[[ $(dpkg-deb -f "$deb" Package) == greasepaint ]] || fail "the package is not named greasepaint"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libbullet fonts-dejavu-core libcurl4; do
  [[ $depends == *$lib* ]] || fail "the package does not depend on $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
HOME="$work/home" "$work/root/usr/bin/greasepaint" --headless --frames 30 --data-dir "$work/data" \
  2>"$work/err" || fail "the packaged program failed: $(cat "$work/err")"
grep -qF "assets from '$work/root/usr/share/greasepaint'" "$work/data/greasepaint.log" ||
  fail "the packaged program did not take the packaged assets: $(head -1 "$work/data/greasepaint.log")"
