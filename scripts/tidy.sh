#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: checks that find real faults) over every desktop source file
# with the compile commands of BUILD (default build/check) and fails on any warning; ./check
# runs it after building. The page's own files (Browser, WebFetch, WebMain) are the browser
# build's and are left to its compiler.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/check}
[[ -f $build/compile_commands.json ]] || { echo "greasepaint: no $build/compile_commands.json: build first" >&2; exit 2; }
out=$(git ls-files 'src/*.cpp' | grep -vE '/(Browser|WebFetch|WebMain)\.cpp$' |
      xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null | grep -E ' (warning|error): ' | sort -u || true)
if [[ -n $out ]]; then
  echo "greasepaint: clang-tidy found:" >&2
  echo "$out" >&2
  exit 1
fi
