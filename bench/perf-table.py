#!/usr/bin/env python3
"""The game's performance table, every figure taken beside a fixed reference in the same minutes.

    bench/perf-table.py [BUILD]            # the whole table: 3 runs of each figure (~30 min)
    bench/perf-table.py [BUILD] --quick    # 1 short run of each (a few minutes)
    bench/perf-table.py build/release --runs 5 --levels 1 5 8 --fps-seconds 60

BUILD (default build/release) holds `greasepaint` and `greasepaint_cube_reference`, a Release
build. Everything runs in 1280x720 Xvfb windows on Mesa's software rasteriser with two threads
(LP_NUM_THREADS=2 unless set); the table starts one Xvfb for itself, and bench/level-fps.sh starts
its own for each level. The figures and what is set beside each:

  fps        each level's worst second with the bot playing (bench/level-fps.sh), each run
             between two runs of the cube reference (2,000 lit cubes, a draw call each)
  first ms   the slowest frame of each level's first second when the run starts straight into
             it (the same runs: level-fps.sh's `first ms`), beside the cube reference's slowest
  loading    the slowest frame in the second after each level's loading screen as a player meets
             it (the memory runs below, each frame timed as it is shown by the swap clock,
             bench/SwapClock.cpp, preloaded), beside a cube run's slowest frame
  start      start to an interactive title frame (bench/start-time.py), each run beside the
             blank SDL2 + GL program's start (`--blank`: one cleared frame) timed the same way
  cold       a house level launched to its first frame (`--frames 1`, timed as start-time.py
             does) with a fresh data folder (no navigation cache, no preferences) minus the same
             launch with a used one, the two in turns, beside the difference between two starts
             of the blank program (the noise of one start against the next)
  memory     the peak resident memory of a windowed run of the whole game with the bot
             (bench/level-memory.py), and how far its gameplay scenes' figures spread, beside
             the blank program's peak
  headless   a headless bot play of level 8 to its end, simulated seconds per wall second (from
             starting the process, and from its first frame on: less the median time of a
             `--frames 1` launch)

Every figure is given as min / median / max over its runs with the 1-minute load average seen
while it was taken (min-max). tests/bench/perf_table_test.py checks its reading of each.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
HOUSE_LEVELS = (5, 6, 7, 8)
XVFB = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"]


# --- parsing: each returns plain numbers, or None for output that holds no figure ---------------

def parse_reference(text):
    """The cube reference's line as a dict of its key=value words (numbers as floats)."""
    for line in text.splitlines():
        if line.startswith("greasepaint_cube_reference "):
            out = {}
            for key, value in re.findall(r'(\w+)=("[^"]*"|\S+)', line):
                value = value.strip('"')
                try:
                    out[key] = float(value)
                except ValueError:
                    out[key] = value
            return out
    return None


def parse_level_fps(text, level):
    """bench/level-fps.sh's row for `level`: worst, median, triangles, draws, first ms, load."""
    for line in text.splitlines():
        words = line.split()
        if len(words) == 7 and words[0] == str(level):
            try:
                worst, median, tris, draws, first, load = map(float, words[1:])
            except ValueError:
                return None
            return {"worst": worst, "median": median, "triangles": tris, "draws": draws,
                    "first_ms": first, "load": load}
    return None


def parse_start_runs(text):
    """The per-run milliseconds bench/start-time.py prints ("run 2: 281 ms"), in order."""
    return [float(m) for m in re.findall(r"^run \d+: (\d+(?:\.\d+)?) ms$", text, re.M)]


def parse_memory(text):
    """bench/level-memory.py's table: the run's peak and the gameplay scenes' own figures."""
    peak = re.search(r"^peak of the run: ([\d.]+) MB$", text, re.M)
    if not peak:
        return None
    levels = []
    for line in text.splitlines():
        words = line.split()
        # from s, scene, level, most RSS MB, peak by its end MB
        if len(words) == 5 and words[1] == "2_Gameplay":
            try:
                levels.append((int(words[2]), float(words[3])))
            except ValueError:
                continue
    most = [mb for _, mb in levels]
    return {"peak": float(peak.group(1)), "levels": levels,
            "spread": (max(most) - min(most)) if most else None}


def parse_headless_trace(lines, level):
    """The simulated seconds a headless run covered (its last line's `rt`) if the bot won
    `level` in it, else None: a run that did not end the level is no figure."""
    won, last_rt = False, None
    for line in lines:
        if not line.endswith("\n"):
            break  # a line cut off by the run's end
        ev = json.loads(line)
        last_rt = ev.get("rt", last_rt)
        if (ev.get("ev") == "analytics" and ev.get("kind") == "progression"
                and ev.get("status") == "complete" and ev.get("score") == level):
            won = True
    return last_rt if won else None


def read_swaps(text):
    """The swap clock's log (bench/SwapClock.cpp): nanoseconds at each frame shown, in order."""
    return [int(line) for line in text.split("\n") if line.strip().isdigit()]


def parse_loading_frames(lines, swaps):
    """Per gameplay scene load in a windowed trace, (level, slowest frame ms, frames): the slowest
    frame in the second after the loading screen's last frame was shown. The load replaces the
    scene at the end of its frame F (still the loading screen's picture, shown at swap F - 1);
    frame k is shown at swap k - 1 and took from swap k - 2 to it."""
    loads, level = [], None
    for line in lines:
        if not line.endswith("\n"):
            break
        ev = json.loads(line)
        if ev.get("ev") == "prefs" and ev.get("key") == "Level":
            level = ev.get("value")
        elif ev.get("ev") == "scene_loaded" and ev.get("name") == "2_Gameplay":
            loads.append((level, ev["frame"]))
    out = []
    for level, frame in loads:
        shown = frame - 1  # the swap that showed the loading screen's last frame
        if shown < 0 or shown + 1 >= len(swaps):
            continue  # a start straight into the scene, or a run that ended there
        times = []
        k = shown + 1
        while k < len(swaps) and swaps[k] - swaps[shown] <= 1_000_000_000:
            times.append((swaps[k] - swaps[k - 1]) / 1e6)
            k += 1
        if times:
            out.append((level, max(times), len(times)))
    return out


def spread(values):
    """min / median / max of the figures, or None without any."""
    values = [v for v in values if v is not None]
    if not values:
        return None
    return min(values), statistics.median(values), max(values)


def describe(values, unit, digits=1):
    s = spread(values)
    if s is None:
        return "no figure"
    return " / ".join(f"{v:.{digits}f}" for v in s) + f" {unit}"


# --- measuring ----------------------------------------------------------------------------------

def load_now():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class Figure:
    """One row of the table: the game's samples, the reference's, and the load seen meanwhile."""

    def __init__(self, name, goal, unit, ref_name, ref_unit, digits=1):
        self.name, self.goal, self.unit = name, goal, unit
        self.ref_name, self.ref_unit, self.digits = ref_name, ref_unit, digits
        self.game, self.ref, self.loads = [], [], []

    def load(self):
        self.loads.append(load_now())

    def row(self):
        load = (f"{min(self.loads):.1f}-{max(self.loads):.1f}" if self.loads else "-")
        ref = (f"{self.ref_name} {describe(self.ref, self.ref_unit, self.digits)}"
               if self.ref_name else "-")
        return (self.name, self.goal, describe(self.game, self.unit, self.digits), ref, load)


def run(cmd, env=None, timeout=1800):
    """(seconds from start to exit, exit code, stdout, stderr)."""
    t0 = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=env, timeout=timeout)
    return time.perf_counter() - t0, done.returncode, done.stdout, done.stderr


class Table:
    def __init__(self, a):
        self.a = a
        self.game = os.path.join(a.build, "greasepaint")
        self.cube = os.path.join(a.build, "greasepaint_cube_reference")
        self.tmp = tempfile.mkdtemp(prefix="greasepaint-perf-")
        self.figures = []

    def warn(self, what):
        print(f"perf-table: {what}", file=sys.stderr, flush=True)

    def cubes(self, seconds):
        _, code, out, err = run([self.cube, "--seconds", str(seconds)])
        r = parse_reference(out)
        if code != 0 or not r:
            self.warn(f"the cube reference failed ({code}): {err.strip()}")
        return r

    def blank(self):
        """The blank program's (wall seconds from start to exit, its own line)."""
        wall, code, out, err = run([self.cube, "--blank"])
        r = parse_reference(out)
        if code != 0 or not r:
            self.warn(f"the blank reference failed ({code}): {err.strip()}")
            return None, None
        return wall, r

    def fps(self):
        fps = [Figure(f"fps, worst second, level {lv}", ">= 60", "fps", "cubes", "fps")
               for lv in self.a.levels]
        first = [Figure(f"slowest frame, first second of a start into level {lv}", "<= 33 ms", "ms",
                        "cubes' slowest", "ms") for lv in self.a.levels]
        env = dict(os.environ, LEVEL_FPS_SECONDS=str(self.a.fps_seconds))
        for r in range(self.a.runs):
            for i, level in enumerate(self.a.levels):
                fps[i].load()
                before = self.cubes(self.a.cube_seconds)
                _, code, out, err = run([os.path.join(HERE, "level-fps.sh"), self.a.build,
                                         str(level)], env=env)
                row = parse_level_fps(out, level)
                after = self.cubes(self.a.cube_seconds)
                fps[i].load()
                if not row:
                    self.warn(f"level-fps.sh gave no row for level {level} ({code}): {out}{err}")
                    continue
                fps[i].game.append(row["worst"])
                first[i].game.append(row["first_ms"])
                first[i].loads = fps[i].loads
                for ref in (before, after):
                    if ref:
                        fps[i].ref.append(ref["fps_min"])
                        first[i].ref.append(ref["frame_ms_max"])
                print(f"  run {r + 1} level {level}: worst {row['worst']:.1f} fps, first second's "
                      f"slowest {row['first_ms']:.1f} ms", flush=True)
        self.figures += fps + first

    def start(self):
        f = Figure("start to the title's first frame", "<= 250 ms", "ms", "blank", "ms", 0)
        blank_own = Figure("  (blank, from its main() to the frame)", "", "ms", "", "", 0)
        for _ in range(self.a.runs * self.a.start_samples):
            f.load()
            wall, own = self.blank()
            if wall is not None:
                f.ref.append(wall * 1000)
                blank_own.game.append(own["first_frame_ms"])
            _, code, out, err = run([sys.executable, os.path.join(HERE, "start-time.py"),
                                     self.game, "-n", "1"])
            ms = parse_start_runs(out)
            if code != 0 or not ms:
                self.warn(f"start-time.py failed ({code}): {err.strip()}")
                continue
            f.game.extend(ms)
        f.load()
        blank_own.loads = f.loads
        self.figures += [f, blank_own]

    def launch(self, data, args):
        """Milliseconds from starting the game to its exit after its first frame (as
        bench/start-time.py times it), or None after a warning."""
        wall, code, _, err = run([self.game, "--frames", "1", "--data-dir", data] + args)
        if code != 0:
            self.warn(f"a launch failed ({code}): {err.strip()}")
            return None
        return wall * 1000

    def cold(self):
        f = Figure("house level, fresh data folder minus used", "<= +10 ms", "ms",
                   "blank start to start", "ms", 0)
        warm = Figure("  (the used folder's start to the first frame)", "", "ms", "", "", 0)
        n = 0
        for _ in range(self.a.runs):
            for level in self.a.house_levels:
                args = ["--scene", "2_Gameplay", "--pref", f"levelConditions={level}", "--pref",
                        f"Level={level}"]
                used = os.path.join(self.tmp, f"used{level}")
                if not os.path.isdir(used):
                    self.launch(used, args)  # a first launch makes the folder a used one
                for _ in range(self.a.start_samples):
                    f.load()
                    walls = [self.blank()[0] for _ in range(2)]
                    if None not in walls:
                        f.ref.append(abs(walls[0] - walls[1]) * 1000)
                    # Alternate which goes first, so neither always follows the other.
                    fresh = os.path.join(self.tmp, f"fresh{n}")
                    order = [fresh, used] if n % 2 == 0 else [used, fresh]
                    n += 1
                    ms = {d: self.launch(d, args) for d in order}
                    if None in ms.values():
                        continue
                    f.game.append(ms[fresh] - ms[used])
                    warm.game.append(ms[used])
        f.load()
        f.name += f" (levels {', '.join(map(str, self.a.house_levels))})"
        warm.loads = f.loads
        self.figures += [f, warm]

    def memory(self):
        f = Figure("peak memory, whole game", "<= 140 MB", "MB", "blank", "MB")
        flat = Figure("  gameplay scenes' most RSS, max - min", "flat", "MB", "", "")
        loading = {}  # level: its Figure of the frames after its loading screen
        clock = os.path.join(self.a.build, "libgreasepaint_swap_clock.so")
        for r in range(self.a.runs):
            f.load()
            _, own = self.blank()
            if own:
                f.ref.append(own["peak_rss_mb"])
            cubes = self.cubes(self.a.cube_seconds)
            trace = os.path.join(self.tmp, f"memory{r}.jsonl")
            swaps = os.path.join(self.tmp, f"memory{r}.swaps")
            cmd = [sys.executable, os.path.join(HERE, "level-memory.py"), "--trace", trace,
                   self.game]
            if self.a.memory_seconds:
                cmd += ["--seconds", str(self.a.memory_seconds)]
            env = dict(os.environ, GREASEPAINT_SWAP_LOG=swaps)
            if os.path.exists(clock):
                env["LD_PRELOAD"] = clock
            _, code, out, err = run(cmd, env=env, timeout=3600)
            m = parse_memory(out)
            f.load()
            if code != 0 or not m:
                self.warn(f"level-memory.py failed ({code}): {err.strip()}")
                continue
            f.game.append(m["peak"])
            flat.game.append(m["spread"])
            levels = ", ".join(f"{lv}: {mb:.0f}" for lv, mb in m["levels"])
            print(f"  run {r + 1}: peak {m['peak']:.1f} MB; most RSS by level {levels}", flush=True)
            if not os.path.exists(swaps):
                self.warn(f"no frame times from the swap clock ({clock})")
                continue
            with open(trace) as t, open(swaps) as s:
                frames = parse_loading_frames(t.readlines(), read_swaps(s.read()))
            for level, ms, _ in frames:
                fig = loading.setdefault(level, Figure(
                    f"slowest frame, 1 s after the loading screen, level {level}", "<= 33 ms",
                    "ms", "cubes' slowest", "ms"))
                fig.game.append(ms)
                fig.loads = f.loads
                if cubes:
                    fig.ref.append(cubes["frame_ms_max"])
            print("  run {}: after the loading screens {}".format(
                r + 1, ", ".join(f"level {lv}: {ms:.1f} ms" for lv, ms, _ in frames)), flush=True)
        flat.loads = f.loads
        if self.a.memory_seconds:
            f.name += f" (first {self.a.memory_seconds} s)"
        self.figures += [f, flat] + [loading[lv] for lv in sorted(loading, key=str)]

    def headless(self):
        f = Figure("headless level 8, x real time", ">= 250x", "x", "", "")
        play = Figure("  from its first frame on", "", "x", "", "")
        level = 8
        args = ["--headless", "--seed", "3", "--scene", "2_Gameplay", "--pref",
                f"levelConditions={level}", "--pref", f"Level={level}"]
        ups, plays = [], []
        for i in range(self.a.runs * self.a.start_samples):
            f.load()
            data = os.path.join(self.tmp, f"headless{i}")
            up, code, _, err = run([self.game] + args + ["--frames", "1", "--data-dir",
                                                         data + "-up"])
            trace = os.path.join(data, "trace.jsonl")
            wall, code2, _, err2 = run([self.game] + args + ["--autoplay", "--data-dir", data,
                                                             "--trace", trace])
            if code != 0 or code2 != 0:
                self.warn(f"the headless run failed ({code}, {code2}): {err.strip()} {err2.strip()}")
                continue
            with open(trace) as t:
                simulated = parse_headless_trace(t.readlines(), level)
            if simulated is None:
                self.warn("the headless run ended without the bot winning level 8")
                continue
            f.game.append(simulated / wall)
            ups.append(up)
            plays.append((simulated, wall))
        # Less the median start to a first frame: one launch's own noise is half the figure.
        if ups:
            start = statistics.median(ups)
            play.game = [sim / (wall - start) for sim, wall in plays if wall > start]
        f.load()
        play.loads = f.loads
        self.figures += [f, play]

    def print(self, seconds):
        rows = [("figure", "goal", "game min / median / max", "reference min / median / max",
                 "load")] + [fig.row() for fig in self.figures]
        widths = [max(len(r[i]) for r in rows) for i in range(5)]
        print()
        print(f"{self.a.runs} run(s) each; LP_NUM_THREADS={os.environ['LP_NUM_THREADS']}, "
              f"{self.a.fps_seconds} s a level, cube reference {self.a.cube_seconds} s "
              f"before and after each level; {seconds / 60:.1f} min in all")
        for i, r in enumerate(rows):
            print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
            if i == 0:
                print("  ".join("-" * w for w in widths))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 2)[2])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--quick", action="store_true",
                        help="1 run each, 10 s a level, the first 40 s of the game for memory")
    parser.add_argument("--runs", type=int, help="runs of each figure (default 3, quick 1)")
    parser.add_argument("--levels", type=int, nargs="+", default=list(range(1, 9)))
    parser.add_argument("--house-levels", type=int, nargs="+",
                        help=f"levels for the fresh-folder launch (default {HOUSE_LEVELS}, "
                             "quick 5)")
    parser.add_argument("--fps-seconds", type=int, help="bot play a level (default 30, quick 10)")
    parser.add_argument("--cube-seconds", type=int, help="each cube run (default 5, quick 3)")
    parser.add_argument("--only", nargs="+",
                        choices=["fps", "start", "cold", "memory", "headless"],
                        help="just these figures")
    a = parser.parse_args()
    a.runs = a.runs or (1 if a.quick else 3)
    a.fps_seconds = a.fps_seconds or (10 if a.quick else 30)
    a.cube_seconds = a.cube_seconds or (3 if a.quick else 5)
    a.house_levels = a.house_levels or ([5] if a.quick else list(HOUSE_LEVELS))
    a.memory_seconds = 40 if a.quick else None
    a.start_samples = 3  # launches are short: three a run even in a quick table
    for name in ("greasepaint", "greasepaint_cube_reference"):
        if not os.access(os.path.join(a.build, name), os.X_OK):
            sys.exit(f"perf-table: no {a.build}/{name}; build it first (cmake -S . -B {a.build} "
                     "-DCMAKE_BUILD_TYPE=Release && cmake --build " + a.build + ")")
    os.environ.setdefault("LP_NUM_THREADS", "2")
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("perf-table: no DISPLAY and no xvfb-run (apt-get install xvfb)")
        os.execvp("xvfb-run", XVFB + [sys.executable] + sys.argv)

    table = Table(a)
    t0 = time.perf_counter()
    try:
        for name in a.only or ["start", "cold", "headless", "fps", "memory"]:
            print(f"{name}…", flush=True)
            getattr(table, name)()
    finally:
        shutil.rmtree(table.tmp, ignore_errors=True)
    table.print(time.perf_counter() - t0)


if __name__ == "__main__":
    main()
