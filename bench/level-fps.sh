#!/usr/bin/env bash
# Frame rate of every level as a player meets it: the bot plays each level in a 1280x720 window
# (Xvfb, Mesa's software rasteriser with two threads unless LP_NUM_THREADS says otherwise) and
# the game's own `stats` lines give each second's frame rate. Prints, per level, the worst
# one-second window, the median second, the heaviest second's triangles and draws, and the
# slowest frame of the first second (`first ms`: the level is loaded before the first frame, so
# that second is the one right after the load; its frames are the ones a loading screen would
# hand over to).
#   bench/level-fps.sh [build dir (default build/release)] [levels (default 1..8)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
levels=("$@")
[[ ${#levels[@]} -gt 0 ]] || levels=(1 2 3 4 5 6 7 8)
bin=$build/greasepaint
[[ -x $bin ]] || { echo "level-fps: no $bin; build it first (cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
seconds=${LEVEL_FPS_SECONDS:-75}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-6s %8s %8s %10s %7s %9s  %s\n' level worst median triangles draws 'first ms' load
for level in "${levels[@]}"; do
  trace=$work/level$level.jsonl
  xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --data-dir "$work/data$level" --seed 3 \
    --autoplay --scene 2_Gameplay --pref "levelConditions=$level" --pref "Level=$level" \
    --seconds "$seconds" --trace "$trace" >/dev/null 2>&1 || true
  python3 - "$trace" "$level" "$(cut -d' ' -f1 /proc/loadavg)" <<'EOF'
import json, statistics, sys
path, level, load = sys.argv[1], sys.argv[2], sys.argv[3]
stats = []
for line in open(path):
    e = json.loads(line)
    if e["ev"] == "stats":
        stats.append(e)
if len(stats) < 2:
    print(f"{level:<6} no stats lines (did the window open?)")
    sys.exit(0)
# The first second holds the level's first frames (what the load left to do): its slowest frame
# is a figure of its own; the frame rate counts every later second.
first = stats[0]["frame_ms_max"]
stats = stats[1:]
fps = [s["fps"] for s in stats]
heavy = max(stats, key=lambda s: s["triangles"])
print(f"{level:<6} {min(fps):8.1f} {statistics.median(fps):8.1f} {heavy['triangles']:10.0f} "
      f"{heavy['draws']:7.0f} {first:9.1f}  {load}")
EOF
done
