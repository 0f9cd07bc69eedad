#!/usr/bin/env bash
# The cube reference opens its window and prints its one line in both modes: --blank (its start
# time and peak memory) and a short cube run (a frame rate per second, one draw a cube), and a
# bad option is exit code 2. Runs on the display it is given, else in an Xvfb of its own.
#   cube-reference.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "cube reference: $*" >&2; exit 1; }

"$program" --no-such-option 2>/dev/null && fail "a bad option was taken"
[[ $("$program" --seconds 0 >/dev/null 2>&1; echo $?) == 2 ]] || fail "--seconds 0 is not exit code 2"

run=("$program")
if [[ -z ${DISPLAY:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "no display and no xvfb-run: skipped"; exit 77; }
  run=(xvfb-run -a -s "-screen 0 1280x720x24" "$program")
fi
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}

blank=$("${run[@]}" --blank) || fail "--blank failed"
echo "$blank"
[[ $blank =~ ^greasepaint_cube_reference\ mode=blank\ first_frame_ms=([0-9.]+)\ peak_rss_mb=([0-9.]+)\ renderer=\".+\"$ ]] ||
  fail "--blank printed no line of its own: '$blank'"
awk -v ms="${BASH_REMATCH[1]}" -v mb="${BASH_REMATCH[2]}" 'BEGIN { exit !(ms > 0 && ms < 60000 && mb > 1) }' ||
  fail "--blank's figures are out of reason: '$blank'"

cubes=$("${run[@]}" --seconds 1 --cubes 300) || fail "the cube run failed"
echo "$cubes"
[[ $cubes =~ ^greasepaint_cube_reference\ mode=cubes\ cubes=300\ draws=300\ seconds=1\ fps_min=([0-9.]+)\ fps_median=([0-9.]+)\ fps_max=([0-9.]+)\ frame_ms_max=([0-9.]+)\  ]] ||
  fail "the cube run printed no line of its own: '$cubes'"
awk -v lo="${BASH_REMATCH[1]}" -v mid="${BASH_REMATCH[2]}" -v hi="${BASH_REMATCH[3]}" -v slow="${BASH_REMATCH[4]}" \
  'BEGIN { exit !(lo > 0 && lo <= mid && mid <= hi && slow >= 1000 / hi * 0.5) }' ||
  fail "the cube run's frame rates are out of order: '$cubes'"
instanced=$("${run[@]}" --seconds 1 --cubes 300 --instanced) || fail "the instanced run failed"
[[ $instanced == *" cubes=300 draws=1 "* ]] || fail "an instanced run is not one draw: '$instanced'"
