#!/usr/bin/env python3
"""The slowest frame a player sees right after a loading screen, per level.

    bench/load-hitch.py build/release/greasepaint                 # levels 1-8, 3 runs each
    bench/load-hitch.py build/release/greasepaint --levels 5 7 --runs 5
    bench/load-hitch.py before/greasepaint after/greasepaint --jobs 2   # two builds side by side

Each run starts one level directly in the gameplay scene (`--scene 2_Gameplay --pref
levelConditions=N --pref Level=N`) in a 1280x720 window under xvfb-run, on Mesa llvmpipe with
LP_NUM_THREADS=2, with the bot playing (`--autoplay`, seed 3) for `--seconds` of real time, so
the bot usually also wins the level and goes through the loading screen into the next one. The
game writes a `load_frames` trace line one second after every scene load: the slowest frame of
that first second (the frame that did the load itself not counted). Every such line is a sample
of the level it loaded ("start": the run's own level; "switch": reached through the loading
screen). Per level the script prints the samples' min / median / max in ms and how many there
were, and the load average before and after: the machine is shared, so give two builds at once
to compare them in the same minutes (their runs alternate, level by level; with --jobs 2 each
level's pair runs at the same time). The start of a run also pays for what the process does only
once (the first interface textures, the first glyphs); the "switch" column is what a player sees
after the loading screen between levels.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def play(binary, level, seconds, extra):
    """The (level, kind, slowest ms, first ms) of every load in one run."""
    with tempfile.TemporaryDirectory(prefix="greasepaint-hitch-") as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary,
               "--data-dir", os.path.join(tmp, "data"), "--seed", "3", "--autoplay",
               "--scene", "2_Gameplay", "--pref", f"levelConditions={level}",
               "--pref", f"Level={level}", "--seconds", str(seconds), "--trace", trace] + extra
        env = dict(os.environ, LP_NUM_THREADS="2")
        subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False)
        samples, loaded, loads = [], None, 0
        with open(trace) as f:
            for line in f:
                try:
                    ev = json.loads(line)
                except json.JSONDecodeError:
                    continue
                name = ev.get("ev")
                if name == "scene_load":
                    loaded = None
                elif name == "active" and ev.get("value") is True:
                    m = re.fullmatch(r"Levels/Level(\d+)", ev.get("path", ""))
                    if m and loaded is None:
                        loaded = int(m.group(1))
                elif name == "load_frames" and loaded is not None:
                    kind = "start" if loads == 0 else "switch"
                    samples.append((loaded, kind, ev["frame_ms_max"], ev["first_ms"]))
                    loads += 1
        return samples


def row(values):
    if not values:
        return "       -       -       -    0"
    return "%8.1f%8.1f%8.1f%5d" % (min(values), statistics.median(values), max(values),
                                   len(values))


def table(label, results, runs, jobs, before, after):
    by_level = {}
    for samples in results:
        for level, kind, slowest, first in samples:
            by_level.setdefault(level, []).append((kind, slowest, first))
    print(f"{label}: slowest frame (ms) in the first second after a loading screen; {runs} "
          f"run(s) per level, {jobs} at a time; load average {before} -> {after}")
    print("level |  all: min  median     max    n | start: max | switch: min  median     max"
          "    n | first frame: max")
    worst = 0.0
    for level in sorted(by_level):
        s = by_level[level]
        every = [x[1] for x in s]
        start = [x[1] for x in s if x[0] == "start"]
        switch = [x[1] for x in s if x[0] == "switch"]
        first = max(x[2] for x in s)
        worst = max(worst, max(every))
        print("%5d |%s |%11s |%s |%17.1f" % (level, row(every),
                                             "%.1f" % max(start) if start else "-",
                                             row(switch), first))
    print("worst: %.1f ms" % worst)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binaries", nargs="+", help="one build, or several to compare")
    ap.add_argument("--levels", type=int, nargs="+", default=list(range(1, 9)))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=40)
    ap.add_argument("--jobs", type=int, default=1, help="runs at the same time")
    ap.add_argument("--extra", nargs=argparse.REMAINDER, default=[],
                    help="last: more game options for every run")
    a = ap.parse_args()
    before = loadavg()
    jobs = [(b, lvl) for r in range(a.runs) for lvl in a.levels for b in a.binaries]
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(lambda j: play(j[0], j[1], a.seconds, a.extra), jobs))
    after = loadavg()
    for b in a.binaries:
        print()
        table(b, [r for j, r in zip(jobs, results) if j[0] == b], a.runs, a.jobs, before, after)
    return 0


if __name__ == "__main__":
    sys.exit(main())
