#!/usr/bin/env python3
"""Memory of the game across the whole run: the bot plays every level from the title screen
while this reads the process's resident memory (VmRSS) every 50 ms, and prints one line per
scene played — the most it held while that scene ran and the process's peak (VmHWM) by its
end — then the run's peak.

    bench/level-memory.py build/release/greasepaint             # in a window (needs DISPLAY)
    bench/level-memory.py build/release/greasepaint --headless
    bench/level-memory.py --trace run.jsonl build/release/greasepaint   # keeps the run's trace

Anything after the binary goes to it. The run uses a fresh data folder, a fixed seed and a fixed
frame step (--dt 1/60), so two builds play the same run. A figure that climbs with every level
and never comes down is memory a level keeps after it has gone. (A headless run is over in
about a second: its lines are coarse, its peak is exact.)
"""

import json
import os
import subprocess
import sys
import tempfile
import time


def status(pid):
    """VmRSS and VmHWM of `pid` in MB, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return None
    if "VmRSS" not in fields:  # exited, not yet reaped
        return None
    return tuple(int(fields[k].split()[0]) / 1024 for k in ("VmRSS", "VmHWM"))


def main():
    args = sys.argv[1:]
    kept = None
    if len(args) >= 2 and args[0] == "--trace":
        kept, args = args[1], args[2:]
        if os.path.exists(kept):
            os.remove(kept)  # an old trace there would be read as this run's
    if not args:
        sys.exit(__doc__)
    binary, extra = args[0], args[1:]
    with tempfile.TemporaryDirectory(prefix="greasepaint-memory-") as tmp:
        trace = kept or os.path.join(tmp, "trace.jsonl")
        cmd = [binary, "--autoplay", "--seed", "3", "--dt", "0.0166666667",
               "--data-dir", os.path.join(tmp, "data"), "--trace", trace] + extra
        game = subprocess.Popen(cmd, stderr=subprocess.DEVNULL)
        rows, seen, level, peak = [], 0, 0, 0.0
        scene = None  # [started at, name, level, most RSS seen]
        while game.poll() is None:
            time.sleep(0.05)
            now = status(game.pid)
            if not now:
                continue
            peak = max(peak, now[1])
            if scene:
                scene[3] = max(scene[3], now[0])
            if not os.path.exists(trace):
                continue
            with open(trace) as f:
                lines = f.readlines()
            for line in lines[seen:]:
                if not line.endswith("\n"):
                    break
                seen += 1
                ev = json.loads(line)
                if ev.get("ev") == "prefs" and ev.get("key") == "Level":
                    level = ev.get("value")
                if ev.get("ev") == "scene_loaded":
                    if scene:
                        rows.append(scene + [now[1]])
                    scene = [ev["rt"], ev["name"], level, now[0]]
        if scene:
            rows.append(scene + [peak])
        if game.returncode != 0:
            sys.exit(f"the run ended with exit code {game.returncode}")
    print(f"{'from s':>7}  {'scene':<18} {'level':>5}  {'most RSS MB':>11}  {'peak by its end MB':>18}")
    for rt, name, lvl, most, hwm in rows:
        print(f"{rt:7.1f}  {name:<18} {lvl:>5}  {most:11.1f}  {hwm:18.1f}")
    print(f"peak of the run: {peak:.1f} MB")


if __name__ == "__main__":
    main()
