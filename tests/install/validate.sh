#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktop's own validators see them.
#   validate.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  command -v "${tool%%:*}" >/dev/null || { echo "no ${tool%%:*} (Debian: ${tool#*:})"; exit 77; }
done
desktop-file-validate "$1"
appstreamcli validate --no-net --pedantic "$2"
