#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test. Sourced by ./play and
# ./check. As root it installs what is missing (non-interactive); otherwise it prints the exact
# command to run and stops.
set -euo pipefail

GREASEPAINT_PACKAGES=(
  build-essential cmake pkg-config git clang-format clang-tidy python3
  libsdl2-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  nlohmann-json3-dev libglm-dev libstb-dev
  libbullet-dev librecast-dev libcurl4-openssl-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  dpkg-dev desktop-file-utils appstream
)

# Prints those of the named Debian packages that are not installed.
greasepaint_missing_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

# Installs the named Debian packages that are missing (as root), or prints the line to do it.
greasepaint_install() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "greasepaint: this set-up script expects Debian 12 (dpkg and apt-get)." >&2
    return 1
  fi
  local missing
  missing=$(greasepaint_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "greasepaint: installing $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y --no-install-recommends $missing >/dev/null; then
      apt-get update -q >/dev/null
      apt-get install -y --no-install-recommends $missing >/dev/null
    fi
  else
    echo "greasepaint: missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y --no-install-recommends $missing" >&2
    return 1
  fi
}

greasepaint_setup() {
  greasepaint_install "${GREASEPAINT_PACKAGES[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  greasepaint_setup
fi
