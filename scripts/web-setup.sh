#!/usr/bin/env bash
# Set-up for the browser build, sourced by ./web and ./check --web:
#   greasepaint_web_setup        Debian's emscripten, the header-only libraries and the font
#   greasepaint_web_test_setup   Debian's Chromium and the pinned test tools from npm
#   greasepaint_web_deps         SDL2, Bullet and Recast/Detour from Debian's source packages,
#                                built for wasm once into a cache; prints the prefix
# The cache lives outside the checkout ($GREASEPAINT_WEB_CACHE, default
# ${XDG_CACHE_HOME:-~/.cache}/greasepaint), keyed by this script and the compiler, so a fresh
# clone reuses it and a change to either builds anew.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

GREASEPAINT_WEB_PACKAGES=(
  emscripten python3 cmake make dpkg-dev
  nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core
)

# emcc runs its JavaScript parts on node; Debian keeps the modules it needs (acorn, …) here,
# where a node from elsewhere does not look by itself.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"

greasepaint_web_setup() {
  greasepaint_install "${GREASEPAINT_WEB_PACKAGES[@]}"
}

greasepaint_web_test_setup() {
  local packages=(chromium)
  # Debian's npm comes with Debian's node; a machine with a node of its own has its npm too.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  greasepaint_install "${packages[@]}"
  local tests
  tests="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)"
  if [[ ! -f $tests/node_modules/.package-lock.json ]] ||
     ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.greasepaint-lock"; then
    (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null &&
       cp package-lock.json node_modules/.greasepaint-lock)
  fi
}

greasepaint_web_deps() {
  local here key cache prefix work jobs
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  key=$( (cat "${BASH_SOURCE[0]}"; emcc --version 2>/dev/null | head -n 1) | sha256sum | cut -c1-16)
  cache="${GREASEPAINT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/greasepaint}/web-deps-$key"
  prefix="$cache/prefix"
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    return 0
  fi
  jobs=$(nproc)
  rm -rf "$cache"
  mkdir -p "$cache"
  work="$cache/work"
  mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/apt/cache/archives/partial"
  # The machine's own archives, as source entries, in a private apt configuration: the
  # machine's sources and package lists are left as they are.
  local list
  for list in /etc/apt/sources.list.d/*.sources; do
    [[ -f $list ]] && sed -E 's/^Types:.*/Types: deb-src/' "$list" > "$work/apt/parts/$(basename "$list")"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list > "$work/apt/sources.list"
  else
    : > "$work/apt/sources.list"
  fi
  local apt=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
             -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  echo "greasepaint: fetching the source packages of SDL2, Bullet and Recast/Detour" >&2
  apt-get "${apt[@]}" -qq update >&2
  (cd "$work" && apt-get "${apt[@]}" -qq source libsdl2 bullet recastnavigation >/dev/null 2>&1) || {
    echo "greasepaint: apt-get source failed; the machine's archive must serve Debian's sources" >&2
    return 1
  }
  local sdl bullet recast
  sdl=$(find "$work" -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
  bullet=$(find "$work" -maxdepth 1 -type d -name 'bullet-*' | head -n 1)
  recast=$(find "$work" -maxdepth 1 -type d -name 'recastnavigation-*' | head -n 1)
  local common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" -DBUILD_SHARED_LIBS=OFF)
  echo "greasepaint: building SDL2 for wasm ($(basename "$sdl"); its configure takes a few minutes)" >&2
  emcmake cmake -S "$sdl" -B "$work/b-sdl" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >"$work/sdl.log" 2>&1 &&
    emmake make -C "$work/b-sdl" -j"$jobs" install >>"$work/sdl.log" 2>&1 ||
    { tail -n 30 "$work/sdl.log" >&2; return 1; }
  echo "greasepaint: building Bullet for wasm ($(basename "$bullet"))" >&2
  emcmake cmake -S "$bullet" -B "$work/b-bullet" "${common[@]}" -DUSE_DOUBLE_PRECISION=OFF \
      -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
      -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON >"$work/bullet.log" 2>&1 &&
    emmake make -C "$work/b-bullet" -j"$jobs" install >>"$work/bullet.log" 2>&1 ||
    { tail -n 30 "$work/bullet.log" >&2; return 1; }
  echo "greasepaint: building Recast/Detour for wasm ($(basename "$recast"))" >&2
  emcmake cmake -S "$recast" -B "$work/b-recast" "${common[@]}" -DRECASTNAVIGATION_DEMO=OFF \
      -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF >"$work/recast.log" 2>&1 &&
    emmake make -C "$work/b-recast" -j"$jobs" install >>"$work/recast.log" 2>&1 ||
    { tail -n 30 "$work/recast.log" >&2; return 1; }
  # Keep each library's licence beside it, then drop the sources and build trees.
  mkdir -p "$prefix/share/licenses"
  for d in "$sdl" "$bullet" "$recast"; do
    cp "$d/debian/copyright" "$prefix/share/licenses/$(basename "$d").copyright" 2>/dev/null || true
  done
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}
